#pragma once

#include "VURIV/Controls/SegmentedLayerControl/SegmentedLayerControl.hpp"
#include "VURIV/Controls/TabView/TabView.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ViewController;
}

namespace VURIV {

// A tabbed pane: a SegmentedLayerControl as tab bar along the top and a TabView below it. Tab i is
// segment i and view i; both halves gain and lose tabs together, and a removal is checked against
// both before anything goes. A click on the bar shows the matching view and tells the owner; code
// selects without telling. Main thread only.
class SegmentedLayerTabController : public platform::View {
public:
    struct Event {
        // A click on the tab bar selected the tab at this index.
        int selectionDidChange;
    };

    // A controller with tab view and tab bar in place. The constructors leave adding them to make(),
    // to awakeFromNib, or to the first move into a superview, as a view can take subviews only once
    // it is shared.
    static std::shared_ptr<SegmentedLayerTabController> make(const platform::Rect& frame = { 0, 0, 200, 24 });
    // 200 × 24.
    SegmentedLayerTabController();
    explicit SegmentedLayerTabController(const platform::Rect& frame);
    explicit SegmentedLayerTabController(const platform::Coder& coder);

    std::string className() const override { return "VURIV.SegmentedLayerTabController"; }

    const std::shared_ptr<TabView>& tabView() const { return m_tabView; }
    // The tab bar.
    const std::shared_ptr<SegmentedLayerControl>& controller() const { return m_controller; }
    double controllerHeight() const { return m_controllerHeight; }
    void setControllerHeight(double height) { m_controllerHeight = height; }
    // width: inset from the left and right; twice height: the gap between bar and views.
    platform::Size padding() const { return m_padding; }
    void setPadding(platform::Size padding) { m_padding = padding; }
    const std::function<void(const Event&)>& eventHandler() const { return m_eventHandler; }
    void setEventHandler(std::function<void(const Event&)> handler) { m_eventHandler = std::move(handler); }

    std::optional<int> selectedIndex() const { return m_controller->selectedIndex(); }
    std::optional<std::string> selectedTitle() const { return m_controller->selectedTitle(); }
    int numberOfItems() const { return int(m_controller->segments().size()); }

    virtual void relayout();
    virtual std::optional<std::string> getTitle(int index) const { return m_controller->title(index); }
    // The tab bar's action.
    virtual void handleControllerEvent(const std::shared_ptr<SegmentedLayerControl>& sender);
    // Adds a tab at the index (clamped to 0 to the number of tabs); selects nothing.
    virtual void insert(const std::shared_ptr<platform::ViewController>& viewController, const std::string& title,
        std::optional<MUVUtils::ButtonImageState> image, int index);
    virtual void insert(const std::shared_ptr<platform::View>& view, const std::string& title,
        std::optional<MUVUtils::ButtonImageState> image, int index);
    // With several tabs of the title the last one ends selected.
    virtual void select(const std::string& title);
    virtual void select(int index);
    virtual void removeAll();
    // Fail with "invalid index" when either half lacks the index; nothing is removed then.
    virtual void remove(int index);
    virtual void remove(const std::string& title);
    virtual void remove(const std::vector<std::string>& titles);

    // Ctrl+Page Up and Ctrl+Page Down while the tab bar or a view of the tabs has the keyboard: the
    // tab before or after the selected one, round from either end, as a click on it would choose it.
    void keyDown(const platform::Event& event) override;
    void setFrameSize(const platform::Size& size) override;
    void awakeFromNib() override;
    void viewDidMoveToSuperview() override;
    void viewDidMoveToWindow() override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void initialize();
    // Adds tab view and tab bar and makes this view the bar's target; once shared, once only.
    void attachHalves();

    std::shared_ptr<TabView> m_tabView = std::make_shared<TabView>();
    std::shared_ptr<SegmentedLayerControl> m_controller = std::make_shared<SegmentedLayerControl>();
    double m_controllerHeight = 24;
    platform::Size m_padding { 4, 4 };
    std::function<void(const Event&)> m_eventHandler;
};

} // namespace VURIV
