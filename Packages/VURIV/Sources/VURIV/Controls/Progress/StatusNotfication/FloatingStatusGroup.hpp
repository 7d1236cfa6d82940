#pragma once

#include "VURIV/Controls/Progress/StatusNotfication/FloatingStatusData.hpp"
#include "VURIV/Controls/Progress/StatusNotfication/FloatingStatusNotificationAccess.hpp"

#include "Platform/Foundation/NotificationCenter.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VURIV {

class ProgressPanelControl;

// Progress panels laid over a host view, one per job identifier, stacked top-down 2 points apart
// in a shadowed group near the host's top edge (or centred) that follows the host's size. Data
// operations (registering, updating, asking, removing) run on the main queue in the order they
// were called, so a start and a stop in the same turn leave nothing on screen. Main thread only.
class FloatingStatusGroup : public QRVKUI::LayerView, public FloatingStatusNotificationAccess {
public:
    enum class Orientation { top, center };

    FloatingStatusGroup();
    explicit FloatingStatusGroup(const platform::Rect& frame);
    explicit FloatingStatusGroup(const platform::Coder& coder);
    ~FloatingStatusGroup() override;

    std::string className() const override { return "VURIV.FloatingStatusGroup"; }

    virtual Orientation orientation() const { return m_orientation; }
    virtual void setOrientation(Orientation orientation) { m_orientation = orientation; }
    virtual const platform::CGImageRef& defaultIcon() const { return m_defaultIcon; }
    virtual void setDefaultIcon(platform::CGImageRef icon) { m_defaultIcon = std::move(icon); }
    const std::string& defaultIdentifier() const { return m_defaultIdentifier; }
    // Held weakly: the host used when a start names none.
    virtual std::shared_ptr<platform::View> defaultView() const { return m_defaultView.lock(); }
    virtual void setDefaultView(const std::shared_ptr<platform::View>& view) { m_defaultView = view; }
    virtual platform::Size dialogSize() const { return m_dialogSize; }
    virtual void setDialogSize(platform::Size size) { m_dialogSize = size; }
    // The panels, in the order they were added.
    virtual std::vector<std::shared_ptr<ProgressPanelControl>> dialogs() const;
    const FloatingStatusData& data() const { return m_data; }

    using FloatingStatusNotificationAccess::startFloatingProgress;
    using FloatingStatusNotificationAccess::updateFloatingProgress;
    // Shows a new panel at once; registers it on the main queue. Text defaults to "Please wait...".
    void startFloatingProgress(const std::shared_ptr<platform::View>& onView, std::optional<std::string> identifier,
        std::optional<std::string> string, platform::CGImageRef image, bool isIndeterminate,
        Block cancellationBlock) override;
    // Text defaults to "Updating..."; no image keeps the panel's.
    void updateFloatingProgress(std::optional<std::string> identifier, std::optional<std::string> string,
        double progress, platform::CGImageRef image, Block completion = {}) override;
    // One panel in turn; without an identifier every panel now, as `removeAll()` does.
    void stopFloatingProgress(std::optional<std::string> identifier, Block completion = {}) override;
    void floatingProgressIsActive(std::optional<std::string> identifier, std::function<void(bool)> completion) override;
    // Takes every panel away now and the group off its host; the data is cleared in turn.
    void removeAll();

    // Sizes and places the group in its host; nothing without a superview.
    void updateFrame();

private:
    void initialize();
    void addFrameObserver(const std::shared_ptr<platform::View>& view);
    std::shared_ptr<ProgressPanelControl> createNewDialog(
        const std::string& identifier, const platform::CGImageRef& image, bool allowCancel);
    void stackDialogs();
    void remove(const std::string& identifier);
    void cancel(const std::string& identifier);
    void takeAllAway();
    void clearData();
    // Runs the work after every data operation asked for before it (the main queue).
    void enqueue(std::function<void(FloatingStatusGroup&)> work);

    Orientation m_orientation = Orientation::top;
    platform::CGImageRef m_defaultIcon;
    std::string m_defaultIdentifier = "defaultStatusNotificationIdentifier";
    std::weak_ptr<platform::View> m_defaultView;
    platform::Size m_dialogSize { 440, 72 };
    std::shared_ptr<platform::NotificationCenter::Observer> m_notificationObserver;
    FloatingStatusData m_data;
};

} // namespace VURIV
