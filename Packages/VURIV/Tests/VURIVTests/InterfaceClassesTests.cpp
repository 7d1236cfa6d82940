/*
 * Checks that views from the VURIV and QRVKUI libraries decode from interface files. Each test
 * wraps object XML in a root View, parses and instantiates it, and fetches subviews by index. It
 * then checks both the archived properties and what each class's own set-up adds on decoding. The
 * last test checks that bad archived values raise an Error whose message names the file, object,
 * class and property.
 */
#include "VURIV/Buttons/ImageButton.hpp"
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/DragTarget/DragTargetActionView.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/Foundation/Error.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
using namespace VURIV;

namespace {

// Registers the classes, wraps the given objects in a 200 by 100 root View, and returns the first
// top-level object as a View, or null if there is none. Parse and decode errors propagate to the
// caller, which the last test relies on.
std::shared_ptr<View> load(const std::string& objects)
{
    registerClasses();
    const std::string text = R"(<interface><objects><object id="root" class="View" frame="0 0 200 100"><subviews>)"
        + objects + "</subviews></object></objects></interface>";
    auto top
        = InterfaceFile::parse(text, "Widgets.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    return top.empty() ? nullptr : std::dynamic_pointer_cast<View>(top.front());
}

template <class T> std::shared_ptr<T> subview(const View& root, std::size_t index)
{
    // Null when the index is out of range or the subview has another type, so callers must check
    // it before use.
    return index < root.subviews().size() ? std::dynamic_pointer_cast<T>(root.subviews()[index]) : nullptr;
}

} // namespace

TEST(InterfaceClasses, TheLibrarysViewsComeFromInterfaceFilesWithTheirOwnSetUp)
{
    auto root = load(R"(
        <object id="button" class="VURIV.ImageButton" frame="10 10 24 24">
          <string key="toolTip">Lock</string><integer key="buttonType">5</integer><size key="imageSize">20 20</size>
        </object>
        <object id="plain" class="VURIV.ImageButton" frame="40 10 30 20"/>
        <object id="target" class="VURIV.DragTargetView" frame="0 40 200 60" autoresizingMask="18"/>
        <object id="scrubber" class="VURIV.TimelineScrubberView" frame="0 0 200 30"><bool key="hidden">true</bool></object>
        <object id="source" class="VURIV.DragOutView" frame="80 10 40 20"/>)");
    ASSERT_TRUE(root);

    auto button = subview<ImageButton>(*root, 0);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), (Rect { 10, 10, 24, 24 }));
    EXPECT_EQ(button->toolTip(), "Lock");
    // The integer buttonType in the XML is decoded into the ButtonType enum, and this pins the
    // value it maps to.
    EXPECT_EQ(button->buttonType(), ButtonType::momentaryChange);
    EXPECT_EQ(button->imageSize(), (Size { 20, 20 }));
    EXPECT_TRUE(button->isEnabled());
    // The set-up adds a background layer that fills the 24 by 24 bounds and sits at the bottom of
    // the sublayers.
    EXPECT_EQ(button->backgroundLayer()->frame(), (Rect { 0, 0, 24, 24 }));
    EXPECT_EQ(button->layer()->sublayers().front(), button->backgroundLayer());

    auto plain = subview<ImageButton>(*root, 1);
    ASSERT_TRUE(plain);
    // With nothing archived, an image button is a toggle with no image size.
    EXPECT_EQ(plain->buttonType(), ButtonType::toggle);
    EXPECT_FALSE(plain->imageSize());

    auto target = subview<DragTargetView>(*root, 2);
    ASSERT_TRUE(target);
    // The autoresizing mask keeps its raw archived value, and the set-up registers the full list
    // of pasteboard drag types.
    EXPECT_EQ(target->autoresizingMask().rawValue, 18u);
    EXPECT_EQ(target->registeredDraggedTypes().size(), MUVUtils::PasteboardTypes::dragTypes().size());

    auto scrubber = subview<TimelineScrubberView>(*root, 3);
    ASSERT_TRUE(scrubber);
    // The archived hidden flag is kept, and the scrubber layer fills the 200 by 30 frame.
    EXPECT_TRUE(scrubber->isHidden());
    EXPECT_EQ(scrubber->scrubberLayer()->frame().size, (Size { 200, 30 }));

    auto source = subview<DragOutView>(*root, 4);
    ASSERT_TRUE(source);
    // A decoded drag-out view ends up with the same drag types as a default-constructed one.
    EXPECT_EQ(source->dragTypes(), DragOutView().dragTypes());
}

TEST(InterfaceClasses, EveryClassWithADecodingConstructorComesFromAFile)
{
    auto root = load(R"(
        <object id="panel" class="VURIV.PanelButton" frame="0 0 16 16"><string key="toolTip">Close</string></object>
        <object id="sidebar" class="VURIV.SidebarButtonView" frame="20 0 40 40"><bool key="hidden">true</bool></object>
        <object id="action" class="VURIV.DragTargetActionView" frame="60 0 120 60"/>
        <object id="movable" class="QRVKUI.MovableWindowView" frame="0 60 50 20"><string key="toolTip">Move</string></object>
        <object id="flipped" class="QRVKUI.FlippedView" frame="0 80 50 20"/>
        <object id="flippedControl" class="QRVKUI.FlippedControl" frame="50 80 50 20"/>
        <object id="layerView" class="QRVKUI.LayerView" frame="100 80 50 20"/>
        <object id="layerControl" class="QRVKUI.LayerControl" frame="150 80 50 20"/>)");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->subviews().size(), 8u);

    auto panel = subview<PanelButton>(*root, 0);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->toolTip(), "Close");
    // With nothing archived, the panel button has no kind and draws no background.
    EXPECT_FALSE(panel->kind());
    EXPECT_FALSE(panel->drawsBackground());
    EXPECT_TRUE(panel->backgroundLayer()->isHidden());

    auto sidebar = subview<SidebarButtonView>(*root, 1);
    ASSERT_TRUE(sidebar);
    EXPECT_TRUE(sidebar->isHidden());
    EXPECT_EQ(sidebar->kind(), PanelButton::Kind::leftSidebar);
    // The sidebar view builds exactly one button subview. A mouse-down on it sends one event to
    // the handler, constructed from true.
    ASSERT_EQ(sidebar->subviews().size(), 1u);
    EXPECT_EQ(sidebar->subviews().front(), sidebar->button());
    std::vector<SidebarButtonView::Event> events;
    sidebar->setEventHandler([&](const auto& event) { events.push_back(event); });
    sidebar->button()->mouseDown(*Event::mouseEvent(EventType::leftMouseDown, { 5, 5 }, {}, 0, 0));
    EXPECT_EQ(events, (std::vector<SidebarButtonView::Event> { { true } }));

    auto action = subview<DragTargetActionView>(*root, 2);
    ASSERT_TRUE(action);
    // The ui layer is sized to the 120 by 60 frame.
    EXPECT_EQ(action->uiLayer()->frame().size, (Size { 120, 60 }));
    EXPECT_EQ(action->registeredDraggedTypes().size(), MUVUtils::PasteboardTypes::dragTypes().size());

    auto movable = subview<QRVKUI::MovableWindowView>(*root, 3);
    ASSERT_TRUE(movable);
    EXPECT_EQ(movable->toolTip(), "Move");
    // The archived tool tip is kept, and the set-up turns on window dragging and layer backing.
    EXPECT_TRUE(movable->allowsDraggingWindow());
    EXPECT_TRUE(movable->wantsLayer());
    // The flipped classes report flipped after decoding, while the plain layer classes only need
    // to decode to their own type.
    EXPECT_TRUE(subview<QRVKUI::FlippedView>(*root, 4) && subview<QRVKUI::FlippedView>(*root, 4)->isFlipped());
    EXPECT_TRUE(subview<QRVKUI::FlippedControl>(*root, 5) && subview<QRVKUI::FlippedControl>(*root, 5)->isFlipped());
    EXPECT_TRUE(subview<QRVKUI::LayerView>(*root, 6));
    EXPECT_TRUE(subview<QRVKUI::LayerControl>(*root, 7));
}

TEST(InterfaceClasses, AnImageButtonRefusesAnUnknownButtonTypeAndForeignKeys)
{
    // Each case pairs a bad archive with the prefix its Error message must start with.
    const struct {
        const char* name;
        const char* object;
        const char* expected;
    } cases[] = {
        { "unknown button type",
            R"(<object id="b" class="VURIV.ImageButton" frame="0 0 24 24"><integer key="buttonType">42</integer></object>)",
            "Widgets.nib.xml: object 'b' (VURIV.ImageButton): property 'buttonType': no button type 42" },
        { "a platform button's key",
            R"(<object id="b" class="VURIV.ImageButton" frame="0 0 24 24"><integer key="imagePosition">1</integer></object>)",
            "Widgets.nib.xml: object 'b' (VURIV.ImageButton): property 'imagePosition' is not one of class" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            load(c.object);
            // load must throw, so reaching this line records a failure.
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            // rfind with position 0 returns 0 only when the message starts with the expected text,
            // so extra detail after the prefix is allowed.
            EXPECT_EQ(error.localizedDescription().rfind(c.expected, 0), 0u) << error.localizedDescription();
        }
    }
}
