/*
 * Checks how toolbar items and the separator view set themselves up and pass state on to their
 * buttons. It then renders a dark window holding a populated toolbar beside an open
 * multiple-select popover and samples pixels of that picture. The unit tests read properties
 * straight off the items and their buttons. The gallery joins two window renders into one
 * contact-sheet view, snapshots it at scale 2, keeps the bitmap as an artefact and compares a few
 * pixels with colours derived from the values it set. Each test calls Application::shared() before
 * making views, and the gallery also calls registerClasses().
 */
#include "VURIV/Buttons/GradientButton/StringValueButton.hpp"
#include "VURIV/Controls/PopUpButton/ActionViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ImageMenuButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectButtonGroup.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpController.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"
#include "VURIV/Controls/Toolbar/ToolbarItems.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/Popover/DarkPopover.hpp"
#include "VURIV/Views/SeparatorView.hpp"

#include "Snapshot.hpp"

#include "ControlTestSupport.hpp"
#include "MUVIcon/WindowToolbar.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Graphics/Path.hpp"
#include "Platform/Graphics/ShapeLayer.hpp"
#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;

namespace {

using VURIVTests::off;
using VURIVTests::on;

// Collects the first point of each element of the divider's path, so a straight line made of a
// move and a line reads back as its two end points.
std::vector<Point> linePoints(const SeparatorView& view)
{
    std::vector<Point> points;
    for (auto& element : view.divider()->path().elements())
        points.push_back(element.points[0]);
    return points;
}

} // namespace

TEST(SeparatorView, DrawsItsLineAcrossTheMiddleInEitherOrientation)
{
    Application::shared();
    SeparatorView view(Rect(50, 50, 300, 300));
    // The rect given to the constructor does not set the frame: the view is expected to start at
    // 20 × 20, vertical, with a one-point line.
    EXPECT_EQ(view.frame(), Rect(0, 0, 20, 20));
    EXPECT_EQ(view.lineWidth(), 1);
    EXPECT_EQ(view.divider()->lineWidth(), 1);
    EXPECT_EQ(view.divider()->strokeColor(), Color::sRGB(0.36212975, 0.36212975, 0.36212975, 1));
    EXPECT_EQ(view.orientation(), UserInterfaceLayoutOrientation::vertical);

    struct Case {
        Size size;
        UserInterfaceLayoutOrientation orientation;
        Point from, to;
    };
    // Expected end points: across the line's axis it sits at half the size minus one (9 for a
    // width of 20, 4 for a height of 10), and along it it stops one point short of each end, e.g.
    // 1 to 28 for a height of 30 and 1 to 38 for a width of 40.
    const Case cases[] = {
        { { 20, 30 }, UserInterfaceLayoutOrientation::vertical, { 9, 1 }, { 9, 28 } },
        { { 40, 10 }, UserInterfaceLayoutOrientation::horizontal, { 1, 4 }, { 38, 4 } },
        { { 20, 20 }, UserInterfaceLayoutOrientation::vertical, { 9, 1 }, { 9, 18 } },
    };
    // The same view is reused, so each case also checks that resizing and switching orientation
    // rebuild the path from the current size.
    for (auto& c : cases) {
        view.setFrameSize(c.size);
        view.setOrientation(c.orientation);
        // The streamed size labels a failure with the case it came from.
        EXPECT_EQ(linePoints(view), (std::vector { c.from, c.to })) << c.size.width << " × " << c.size.height;
    }
    // Written later, width and colour only take effect in a new view.
    view.setLineWidth(3);
    EXPECT_EQ(view.divider()->lineWidth(), 1);
}

TEST(ToolbarItems, ButtonItemsShareStateAndVisibility)
{
    Application::shared();
    auto image = MUVIcon::WindowToolbar::views();
    ButtonToolbarItem plain(
        "plain", ButtonType::pushOnPushOff, image, MUVIcon::WindowToolbar::viewsDown(), "Views", { 28, 28 });
    // The plain item's view is its button itself, so state and hidden calls on the item land on
    // that button.
    EXPECT_EQ(plain.view(), plain.button());
    EXPECT_EQ(plain.button()->frame(), Rect(0, 0, 28, 28));
    EXPECT_EQ(plain.button()->imagePosition(), ImagePosition::imageOnly);
    EXPECT_EQ(plain.button()->imageScaling(), ImageScaling::scaleProportionallyUpOrDown);
    EXPECT_EQ(plain.button()->bezelStyle(), BezelStyle::texturedSquare);
    EXPECT_FALSE(plain.button()->isBordered());
    EXPECT_EQ(plain.paletteLabel(), "Views");
    EXPECT_EQ(plain.toolTip(), "Views");
    EXPECT_EQ(plain.label(), "");
    plain.setState(on);
    EXPECT_EQ(plain.button()->state(), on);
    plain.setHidden(true);
    EXPECT_TRUE(plain.button()->isHidden());
    EXPECT_TRUE(plain.isHidden());

    // Through the pop-up menu button's state: background, chevron and alternate image follow.
    auto menu = std::make_shared<Menu>("Panels");
    // The menu is shared, not copied: the button holds the same pointer, so items added to `menu`
    // later reach the button.
    PopUpMenuButtonToolbarItem popUp("popUp", image, MUVIcon::WindowToolbar::viewsDown(), "Panels", menu, { 32, 32 });
    EXPECT_EQ(popUp.button()->menu(), menu);
    EXPECT_EQ(popUp.button()->imageSize(), Size(32, 32));
    EXPECT_TRUE(popUp.button()->backgroundLayer()->isHidden());
    EXPECT_FALSE(popUp.button()->altersStateOfSelectedItem());
    EXPECT_EQ(popUp.button()->toolTip(), "Panels");
    popUp.setState(on);
    EXPECT_EQ(popUp.button()->backgroundLayer()->state(), on);
    EXPECT_EQ(popUp.button()->stateDisclosureLayer()->state(), on);
    // The image layer's contents is a variant; get_if yields null unless it holds an image, and
    // the ASSERT stops the test before that is dereferenced.
    auto* shown = std::get_if<std::shared_ptr<Image>>(&popUp.button()->imageLayer()->contents());
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, MUVIcon::WindowToolbar::viewsDown());
    // One setLabel call updates the tool tip, the palette label and the label together.
    popUp.setLabel("Layouts");
    EXPECT_EQ(popUp.button()->toolTip(), "Layouts");
    EXPECT_EQ(popUp.paletteLabel(), "Layouts");
    EXPECT_EQ(popUp.label(), "Layouts");
    popUp.setImage(MUVIcon::WindowToolbar::link());
    EXPECT_EQ(popUp.image(), MUVIcon::WindowToolbar::link());
    EXPECT_EQ(popUp.button()->image(), MUVIcon::WindowToolbar::link());

    // The button's menu action reaches the handler with the item chosen.
    std::vector<std::string> chosen;
    // The handler records each chosen title, or "-" for a null item, so the vector shows both
    // whether it was called and with what.
    popUp.setEventHandler([&](const std::shared_ptr<MenuItem>& item) { chosen.push_back(item ? item->title() : "-"); });
    auto item = std::make_shared<MenuItem>("Left", "", "");
    menu->addItem(item);
    // menuAction is called directly with the item, without opening the menu; the item's state
    // stays off, in line with altersStateOfSelectedItem being false above.
    popUp.button()->menuAction(item);
    EXPECT_EQ(chosen, std::vector<std::string> { "Left" });
    EXPECT_EQ(item->state(), off);

    // The view pop-up item draws its image 2 smaller until its button is resized.
    auto controller = std::make_shared<ViewPopUpViewController>();
    // No alternate image is given here; after construction the shared controller's popover
    // behaviour reads transient.
    ViewPopUpButtonToolbarItem viewPopUp("viewPopUp", image, nullptr, "Workspaces", controller, { 32, 32 });
    // The requested 32 × 32 gives a 30 × 30 image; resizing the button to 36 × 36 then gives an
    // image of the full 36.
    EXPECT_EQ(viewPopUp.button()->imageSize(), Size(30, 30));
    EXPECT_EQ(viewPopUp.button()->viewController(), controller);
    EXPECT_EQ(controller->behavior(), PopoverBehavior::transient);
    EXPECT_EQ(viewPopUp.label(), "Workspaces");
    EXPECT_EQ(viewPopUp.button()->toolTip(), "Workspaces");
    viewPopUp.setState(on);
    EXPECT_EQ(viewPopUp.button()->state(), on);
    viewPopUp.button()->setFrameSize({ 36, 36 });
    EXPECT_EQ(viewPopUp.button()->imageSize(), Size(36, 36));

    // An item without a view reads visible and ignores hiding.
    struct Bare : ToolbarItem, ButtonStateToolbarItem {
        // A minimal concrete item: it never sets a view and itemView returns view(), so setHidden
        // has nothing to hide.
        Bare()
            : ToolbarItem("bare")
        {
        }
        ControlStateValue state() const override { return off; }
        void setState(ControlStateValue) override { }
        std::shared_ptr<View> itemView() const override { return view(); }
    } bare;
    bare.setHidden(true);
    EXPECT_FALSE(bare.isHidden());
}

TEST(ToolbarItems, SpacerAndSeparatorItems)
{
    Application::shared();
    // A default spacer is a flexible space whose view is 4 × 20.
    SpacerToolbarItem spacer;
    EXPECT_EQ(spacer.itemIdentifier(), ToolbarItemIdentifier::flexibleSpace);
    EXPECT_EQ(spacer.view()->frame(), Rect(0, 0, 4, 20));

    // A given colour reaches both the separator view's stroke and its divider; std::nullopt falls
    // back to the same grey a bare SeparatorView uses.
    SeparatorToolbarItem red("red", Color::sRGB(1, 0, 0));
    EXPECT_EQ(red.view(), red.separatorView());
    EXPECT_FALSE(red.isBordered());
    EXPECT_EQ(red.separatorView()->strokeColor(), Color::sRGB(1, 0, 0));
    EXPECT_EQ(red.separatorView()->divider()->strokeColor(), Color::sRGB(1, 0, 0));
    SeparatorToolbarItem grey("grey", std::nullopt);
    EXPECT_EQ(grey.separatorView()->divider()->strokeColor(), Color::sRGB(0.36212975, 0.36212975, 0.36212975, 1));
}

// MARK: Gallery

namespace {

// The picture a window shows, as an image view of the same size in points at `origin`.
std::shared_ptr<ImageView> pictureOf(Window& window, Point origin)
{
    // Renders the window's content to a bitmap and wraps it in an image whose size is the rep's
    // size in points.
    auto rep = window.renderContent();
    auto image = std::make_shared<Image>(rep->size());
    image->addRepresentation(rep);
    auto view = std::make_shared<ImageView>(Rect(origin, rep->size()));
    // Scaling axes independently fits the image to the view's frame, which has the same size, so
    // the picture is shown one to one.
    view->setImageScaling(ImageScaling::scaleAxesIndependently);
    view->setImage(image);
    return view;
}

} // namespace

TEST(ToolbarAndPopoverGallery, ContactSheetOfAToolbarAndAnOpenPopoverPopUp)
{
    Application::shared();
    registerClasses();
    // A titled 520 × 120 window at scale 2; its background 0.16, 0.16, 0.17 rounds to 0x29292b in
    // bytes, the colour the content check expects.
    auto window = Window::make({ 100, 400, 520, 120 }, { StyleMask::titled });
    window->setBackingScaleFactor(2);
    window->setAppearance(QRVKUtils::darkAppearance());
    window->setBackgroundColor(Color::sRGB(0.16, 0.16, 0.17));

    // The toolbar: a plain button, a menu pop-up, a view pop-up (on), a red separator, a split
    // button, a flexible space and a grey separator.
    auto toolbar = std::make_shared<Toolbar>("gallery");
    toolbar->setBackgroundColor(Color::sRGB(0.22, 0.22, 0.23));
    auto plain = std::make_shared<ButtonToolbarItem>("plain", ButtonType::pushOnPushOff,
        MUVIcon::WindowToolbar::leftPanel(), MUVIcon::WindowToolbar::leftPanelDown(), "Left", Size(24, 24));
    auto menuItem = std::make_shared<PopUpMenuButtonToolbarItem>("menu", MUVIcon::WindowToolbar::workspaces(),
        MUVIcon::WindowToolbar::workspacesDown(), "Workspaces", std::make_shared<Menu>("Workspaces"), Size(24, 24));
    auto viewItem = std::make_shared<ViewPopUpButtonToolbarItem>("views", MUVIcon::WindowToolbar::views(),
        MUVIcon::WindowToolbar::viewsDown(), "Views", std::make_shared<ViewPopUpViewController>(), Size(24, 24));
    // Turned on before it joins the toolbar, the view item is drawn in its on state in the
    // picture.
    viewItem->setState(on);
    auto red = std::make_shared<SeparatorToolbarItem>("red", Color::sRGB(1, 0, 0));
    // The split button goes in a plain ToolbarItem whose view is set directly; its action part is
    // sized to 70 before the title and the overall 100 × 24 frame are set.
    auto split = ActionViewPopUpButton::make(Rect(0, 0, 100, 24));
    split->actionButton()->setFrameSize({ 70, 24 });
    split->setTitle("Bounce");
    split->setFrameSize({ 100, 24 });
    auto splitItem = std::make_shared<ToolbarItem>("split");
    splitItem->setView(split);
    // Items are appended in their left-to-right order.
    for (auto& item : std::vector<std::shared_ptr<ToolbarItem>> { plain, menuItem, viewItem, red, splitItem,
             std::make_shared<SpacerToolbarItem>(), std::make_shared<SeparatorToolbarItem>("grey", std::nullopt) })
        toolbar->appendItem(item);
    window->setToolbar(toolbar);
    // Placed in the toolbar at its own size, the view pop-up keeps its smaller image.
    EXPECT_EQ(viewItem->button()->imageSize(), Size(22, 22));

    // The content: a button group of three multiple-select pop-ups, the middle one with a selection
    // and its popover open.
    std::vector<std::shared_ptr<PopoverPopUpButton>> popUps;
    // Each pop-up is made from its title; only the middle one gets items, a "-" among them, and
    // two of them selected.
    for (auto title : { "Kind", "Tags", "Rating" })
        popUps.push_back(MultipleSelectViewPopUpButton::make(title));
    // The cast is sound because popUps[1] was made by MultipleSelectViewPopUpButton::make.
    auto tags = std::static_pointer_cast<MultipleSelectViewPopUpButton>(popUps[1]);
    tags->addItems({ "Drums", "Guitar", "-", "Vocals", "Synth" });
    tags->select(std::vector<std::string> { "Guitar", "Synth" });
    popUps[1]->setTitle("Tags");
    auto group = MultipleSelectButtonGroup::make(popUps);
    group->setFrame(Rect(10, 50, 360, 30));
    window->contentView()->addSubview(group);
    // Set on the group after it is added; tags->showResetButton() reads true at the end, so the
    // group passes the flag to its pop-ups.
    group->setShowResetButton(true);
    // The window is ordered front before show(), and the popover window is read only after show()
    // opens it; the ASSERT stops the test if there is none.
    window->makeKeyAndOrderFront();
    tags->show();
    auto popoverWindow = tags->controller()->popoverWindow();
    ASSERT_TRUE(popoverWindow);
    // The popover gets scale 2 as well, so both pictures have the sheet's pixel density.
    popoverWindow->setBackingScaleFactor(2);

    // Side by side: the window (content and toolbar) and the popover, tops aligned.
    auto windowPicture = pictureOf(*window, { 10, 10 });
    const Size popoverSize = popoverWindow->contentView()->frame().size;
    // The sheet is as tall as the taller picture plus 10 above and 10 below.
    const double height = std::max(windowPicture->frame().height(), popoverSize.height) + 20;
    // Width: a 10 margin, the 520-point window, a 20 gap, the popover and a 10 margin; so the
    // popover's picture goes at x 550.
    auto sheet = std::make_shared<View>(Rect(0, 0, 520 + popoverSize.width + 40, height));
    sheet->layer()->setBackgroundColor(Color::sRGB(0.5, 0.5, 0.5));
    // With y growing upward, placing the window picture at height - 10 - its height puts its top
    // 10 below the sheet's top; the popover is placed the same way.
    windowPicture->setFrameOrigin({ 10, height - 10 - windowPicture->frame().height() });
    sheet->addSubview(windowPicture);
    sheet->addSubview(pictureOf(*popoverWindow, { 550, height - 10 - popoverSize.height }));
    auto bitmap = snapshot(*sheet, 2);
    keepArtefact(bitmap, "ToolbarAndPopoverPopUpGallery");

    // Points of the sheet (y up) as pixels.
    auto rgb = [&](double x, double y) { return rgbAt(bitmap, int(x * 2), int((height - y) * 2)); };
    // rgb doubles x and flips y into bitmap rows, e.g. a point 5 below the sheet's top is row 10.
    // The toolbar starts at the window picture's top, and its background 0.22, 0.22, 0.23 rounds
    // to 0x38383b.
    const double toolbarTop = height - 10;
    // The red separator's line, 9 in from its left edge (the separator starts at 104).
    EXPECT_TRUE(near(rgb(10 + 104 + 8.75, toolbarTop - 19), 0xff0000, 40))
        << std::hex << rgb(10 + 112.75, toolbarTop - 19);
    // The toolbar's strip and the window's content beneath it.
    EXPECT_TRUE(near(rgb(10 + 300, toolbarTop - 5), 0x38383b, 4)) << std::hex << rgb(310, toolbarTop - 5);
    // 500 across and 20 up lies in the window's content below the toolbar.
    EXPECT_TRUE(near(rgb(10 + 500, 20), 0x29292b, 4)) << std::hex << rgb(510, 20);

    // In the popover the selected rows take the secondary colour; the others keep the gradient.
    auto rowPoint = [&](int row) {
        // Rows follow item order, so row 0 is Drums (unselected) and row 1 is Guitar (selected).
        auto button = tags->buttons()[std::size_t(row)];
        // Converting to nullptr gives the row in the popover window's coordinates; adding the
        // picture's origin (550, height - 10 - popover height) puts the point 30 in from the row's
        // left, at its vertical middle.
        const Rect inWindow = button->convertRectToView(button->bounds(), nullptr);
        return Point(550 + inWindow.minX() + 30, height - 10 - popoverSize.height + inWindow.midY());
    };
    const auto drums = rowPoint(0), guitar = rowPoint(1);
    const unsigned selected = rgb(guitar.x, guitar.y), plainRow = rgb(drums.x, drums.y);
    // On a packed 0xRRGGBB value, the red byte must exceed the blue byte by more than 8.
    EXPECT_GT(selected >> 16, (selected & 0xff) + 8) << std::hex << selected; // warm
    EXPECT_FALSE(near(selected, plainRow, 8)) << std::hex << selected << " " << plainRow;

    // Opening the popover and selecting items leaves the button's own state off.
    EXPECT_EQ(tags->state(), off);
    EXPECT_TRUE(tags->showResetButton());
    tags->close();
    window->close();
    // Runs the main loop for 0.01 after both closes, before the test returns.
    test::spinMainLoop(0.01);
}
