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

#include <gtest/gtest.h>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;

namespace {

const auto on = ControlStateValue::on;
const auto off = ControlStateValue::off;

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
    const Case cases[] = {
        { { 20, 30 }, UserInterfaceLayoutOrientation::vertical, { 9, 1 }, { 9, 28 } },
        { { 40, 10 }, UserInterfaceLayoutOrientation::horizontal, { 1, 4 }, { 38, 4 } },
        { { 20, 20 }, UserInterfaceLayoutOrientation::vertical, { 9, 1 }, { 9, 18 } },
    };
    for (auto& c : cases) {
        view.setFrameSize(c.size);
        view.setOrientation(c.orientation);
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
    ButtonToolbarItem plain("plain", ButtonType::pushOnPushOff, image, MUVIcon::WindowToolbar::viewsDown(), "Views",
        { 28, 28 });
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
    PopUpMenuButtonToolbarItem popUp("popUp", image, MUVIcon::WindowToolbar::viewsDown(), "Panels", menu, { 32, 32 });
    EXPECT_EQ(popUp.button()->menu(), menu);
    EXPECT_EQ(popUp.button()->imageSize(), Size(32, 32));
    EXPECT_TRUE(popUp.button()->backgroundLayer()->isHidden());
    EXPECT_FALSE(popUp.button()->altersStateOfSelectedItem());
    EXPECT_EQ(popUp.button()->toolTip(), "Panels");
    popUp.setState(on);
    EXPECT_EQ(popUp.button()->backgroundLayer()->state(), on);
    EXPECT_EQ(popUp.button()->stateDisclosureLayer()->state(), on);
    auto* shown = std::get_if<std::shared_ptr<Image>>(&popUp.button()->imageLayer()->contents());
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, MUVIcon::WindowToolbar::viewsDown());
    popUp.setLabel("Layouts");
    EXPECT_EQ(popUp.button()->toolTip(), "Layouts");
    EXPECT_EQ(popUp.paletteLabel(), "Layouts");
    EXPECT_EQ(popUp.label(), "Layouts");
    popUp.setImage(MUVIcon::WindowToolbar::link());
    EXPECT_EQ(popUp.buttonImage(), MUVIcon::WindowToolbar::link());

    // The button's menu action reaches the handler with the item chosen.
    std::vector<std::string> chosen;
    popUp.setEventHandler([&](const std::shared_ptr<MenuItem>& item) { chosen.push_back(item ? item->title() : "-"); });
    auto item = std::make_shared<MenuItem>("Left", "", "");
    menu->addItem(item);
    popUp.button()->menuAction(item);
    EXPECT_EQ(chosen, std::vector<std::string> { "Left" });
    EXPECT_EQ(item->state(), off);

    // The view pop-up item draws its image 2 smaller until its button is resized.
    auto controller = std::make_shared<ViewPopUpViewController>();
    ViewPopUpButtonToolbarItem viewPopUp("viewPopUp", image, nullptr, "Workspaces", controller, { 32, 32 });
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
        Bare() : ToolbarItem("bare") { }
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
    SpacerToolbarItem spacer;
    EXPECT_EQ(spacer.itemIdentifier(), ToolbarItemIdentifier::flexibleSpace);
    EXPECT_EQ(spacer.view()->frame(), Rect(0, 0, 4, 20));

    SeparatorToolbarItem red("red", Color::sRGB(1, 0, 0));
    EXPECT_EQ(red.view(), red.separatorView());
    EXPECT_FALSE(red.isBordered());
    EXPECT_EQ(red.separatorView()->strokeColor(), Color::sRGB(1, 0, 0));
    EXPECT_EQ(red.separatorView()->divider()->strokeColor(), Color::sRGB(1, 0, 0));
    SeparatorToolbarItem grey("grey", std::nullopt);
    EXPECT_EQ(grey.separatorView()->divider()->strokeColor(), Color::sRGB(0.36212975, 0.36212975, 0.36212975, 1));
}
