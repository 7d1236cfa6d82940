#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Image;
class Toolbar;
class ToolbarView;
class Window;

// The identifiers of the toolbar's standard items.
namespace ToolbarItemIdentifier {
    inline constexpr const char* flexibleSpace = "NSToolbarFlexibleSpaceItem";
    inline constexpr const char* space = "NSToolbarSpaceItem";
    inline constexpr const char* separator = "NSToolbarSeparatorItem";
} // namespace ToolbarItemIdentifier

// One item of a toolbar: a view of its own (a button, a split button, a separator line), or one of
// the standard spaces, which the toolbar sizes itself. Labels and tooltip are kept for the owner;
// the title area shows only the views. Main thread only.
class ToolbarItem : public std::enable_shared_from_this<ToolbarItem> {
public:
    explicit ToolbarItem(std::string itemIdentifier);
    virtual ~ToolbarItem();

    const std::string& itemIdentifier() const { return m_itemIdentifier; }
    // The toolbar showing the item.
    std::shared_ptr<Toolbar> toolbar() const { return m_toolbar.lock(); }

    const std::string& label() const { return m_label; }
    virtual void setLabel(std::string label) { m_label = std::move(label); }
    const std::string& paletteLabel() const { return m_paletteLabel; }
    void setPaletteLabel(std::string label) { m_paletteLabel = std::move(label); }
    const std::string& toolTip() const { return m_toolTip; }
    // Also the view's tooltip.
    void setToolTip(std::string toolTip);
    virtual std::shared_ptr<Image> image() const { return m_image; }
    virtual void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); }
    bool isBordered() const { return m_isBordered; }
    void setBordered(bool bordered) { m_isBordered = bordered; }
    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled) { m_isEnabled = enabled; }

    // The view shown in the title area; its frame's size is the item's size.
    const std::shared_ptr<View>& view() const { return m_view; }
    void setView(std::shared_ptr<View> view);

    // Spaces take the room the toolbar gives them; a flexible space shares what is left over.
    bool isFlexibleSpace() const { return m_itemIdentifier == ToolbarItemIdentifier::flexibleSpace; }
    bool isSpace() const { return m_itemIdentifier == ToolbarItemIdentifier::space; }
    bool isStandardSeparator() const { return m_itemIdentifier == ToolbarItemIdentifier::separator; }

private:
    friend class Toolbar;

    std::string m_itemIdentifier;
    std::weak_ptr<Toolbar> m_toolbar;
    std::string m_label;
    std::string m_paletteLabel;
    std::string m_toolTip;
    std::shared_ptr<Image> m_image;
    bool m_isBordered = false;
    bool m_isEnabled = true;
    std::shared_ptr<View> m_view;
};

// A row of items shown in a window's title area, beneath the title bar, drawn by the toolbar's own
// view as part of the window's view tree. Items are laid out from the left with a fixed gap;
// flexible spaces share the width left over, and every view is centred vertically. Main thread only.
class Toolbar : public std::enable_shared_from_this<Toolbar> {
public:
    // The gap between items and at both ends.
    static constexpr double itemSpacing = 8;
    static constexpr double standardSpaceWidth = 8;

    explicit Toolbar(std::string identifier);
    ~Toolbar();

    const std::string& identifier() const { return m_identifier; }
    const std::vector<std::shared_ptr<ToolbarItem>>& items() const { return m_items; }
    // An index past the end appends.
    void insertItem(const std::shared_ptr<ToolbarItem>& item, std::size_t index);
    void appendItem(const std::shared_ptr<ToolbarItem>& item) { insertItem(item, m_items.size()); }
    // An index past the end is ignored.
    void removeItem(std::size_t index);
    std::shared_ptr<ToolbarItem> item(const std::string& itemIdentifier) const;

    bool isVisible() const { return m_visible; }
    // The window's content keeps its size: the frame grows or shrinks by the toolbar's height.
    void setVisible(bool visible);
    // Height of the toolbar's strip of the title area.
    double height() const { return m_height; }
    void setHeight(double height);
    std::optional<Color> backgroundColor() const { return m_backgroundColor; }
    // Absent: the window's background.
    void setBackgroundColor(std::optional<Color> color);
    bool showsBaselineSeparator() const { return m_showsBaselineSeparator; }
    void setShowsBaselineSeparator(bool shows);

    // The view drawing the strip; the window places it above its content view.
    const std::shared_ptr<ToolbarView>& view();
    std::shared_ptr<Window> window() const { return m_window.lock(); }

    // The frames (in the toolbar view's coordinates) every item gets for a strip that wide.
    std::vector<Rect> itemFrames(double width) const;
    // Places the item views for the view's present width.
    void layoutItems();

private:
    friend class Window;
    friend class ToolbarItem;

    void itemsChanged();
    // The view of an item that has none of its own (spaces and the standard separator).
    std::shared_ptr<View> viewFor(ToolbarItem& item);

    std::string m_identifier;
    std::vector<std::shared_ptr<ToolbarItem>> m_items;
    bool m_visible = true;
    double m_height = 38;
    std::optional<Color> m_backgroundColor;
    bool m_showsBaselineSeparator = true;
    std::shared_ptr<ToolbarView> m_view;
    std::weak_ptr<Window> m_window;
};

// The toolbar's strip: its background, a baseline at its bottom edge and the items' views.
class ToolbarView : public View {
public:
    explicit ToolbarView(Toolbar& toolbar);

    std::string className() const override { return "ToolbarView"; }
    std::shared_ptr<Toolbar> toolbar() const;

    void layout() override;
    bool wantsUpdateLayer() const override { return true; }
    void updateLayer() override;
    void setFrameSize(const Size& size) override;

private:
    friend class Toolbar;

    Toolbar* m_toolbar;
    std::shared_ptr<View> m_baseline;
};

} // namespace platform
