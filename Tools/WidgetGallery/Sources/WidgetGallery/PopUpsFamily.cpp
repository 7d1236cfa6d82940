// The pop-ups family: the platform's pop-up button and the library's pop-up and menu buttons, with
// popovers of each behaviour: the view pop-up's is transient, the popover pop-up's and the multiple
// select's semi-transient, the action view's application-defined.
#include "WidgetGallery/Families.hpp"

#include "VURIV/Controls/PopUpButton/ActionViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/GridSnapMenuButton.hpp"
#include "VURIV/Controls/PopUpButton/ImageMenuButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpController.hpp"
#include "VURIV/Controls/PopUpButton/PopUpMenuButton.hpp"
#include "VURIV/Controls/PopUpButton/PopoverPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"

#include "MUVIcon/Zuvavu.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/PopUpButton.hpp"

using namespace platform;
using namespace VURIV;

namespace WidgetGallery {

namespace {

    // A popover's content: a column of check boxes, under the close button the popover puts at its
    // top left; each reports as "<owner> <title> <state>".
    std::shared_ptr<ViewPopUpViewController> optionsPopover(
        Sheet& sheet, const std::string& owner, const std::vector<std::string>& titles)
    {
        auto controller = std::make_shared<ViewPopUpViewController>();
        auto view = controller->view();
        // Height is two paddings, the close button's room and a row per title; for the three
        // action-view titles that is 2 × 10 + 16 + 3 × 24 = 108.
        const double rowHeight = 24, padding = 10, closeButtonRoom = 16;
        view->setFrameSize({ 180, 2 * padding + closeButtonRoom + rowHeight * double(titles.size()) });
        // The first row's bottom sits under the close button's room; for a height of 108 it is 108
        // − 10 − 16 − 24 = 58, then 34 and 10, so the last row ends on the bottom padding.
        double y = view->frame().height() - padding - closeButtonRoom - rowHeight;
        for (const auto& title : titles) {
            // The 18-high box starts 3 above its row's bottom, which leaves 3 above and 3 below it
            // in the 24-high row; its width keeps a padding clear on each side of the 180-wide
            // view.
            auto box = std::make_shared<Button>(Rect(padding, y + 3, 180 - 2 * padding, 18));
            box->setButtonType(ButtonType::switch_);
            box->setBordered(false);
            box->setTitle(title);
            view->addSubview(box);
            // Recorded and named under one key, such as "actionView Metronome", so the box's
            // reports and its name match.
            sheet.record(owner + " " + title, box);
            sheet.name(owner + " " + title, box);
            y -= rowHeight;
        }
        return controller;
    }

    // Reports the list's choice after each change, as "<name> <titles>" or "<name> none"; the clear and
    // select-all buttons under it, where it shows them, change it too.
    void reportChoices(
        Sheet& sheet, const std::string& name, const std::shared_ptr<MultipleSelectViewPopUpButton>& list)
    {
        // The closures below are stored on the list and its controller, so they hold it weakly and
        // do nothing once it is gone.
        std::weak_ptr<MultipleSelectViewPopUpButton> weakList = list;
        // The log is captured by reference: the sheet's log must outlive the list.
        auto report = [weakList, name, &log = sheet.log()] {
            auto button = weakList.lock();
            if (!button)
                return;
            std::string chosen;
            // Titles are joined with commas, so Drums and Keys chosen give "multipleSelect Drums,
            // Keys"; nothing chosen gives "multipleSelect none".
            for (const auto& title : button->selectedTitles())
                chosen += (chosen.empty() ? "" : ", ") + title;
            log.note(name + " " + (chosen.empty() ? std::string("none") : chosen));
        };
        // The list sends its action on each item picked, so every toggle is reported, not only the
        // menu's closing.
        list->setSendsActionOnItemSelection(true);
        sheet.onAction(list, report);
        // The clear and select-all buttons raise controller events, not the list's action, so this
        // handler changes the choice itself and then calls the report.
        list->controller()->setEventHandler([weakList, report](MultipleSelectViewPopUpController::Event event) {
            auto button = weakList.lock();
            if (!button)
                return;
            // Only selectAll selects everything; any other event clears the choice.
            if (event == MultipleSelectViewPopUpController::Event::selectAll)
                button->selectAll();
            else
                button->selectNone();
            report();
        });
    }

} // namespace

void buildPopUps(Sheet& sheet)
{
    sheet.newRow("Platform pop-up buttons");
    auto options = sheet.add("popUp", std::make_shared<PopUpButton>(Rect(0, 0, 140, 26)), "pop-up");
    options->addItemsWithTitles({ "Ask", "Always", "Never" });
    // Index 1 selects "Always".
    options->selectItemAtIndex(1);
    sheet.record("popUp", options);
    // The disabled pop-up is only shown, never recorded, since it cannot be changed.
    auto disabled = sheet.add("popUpDisabled", std::make_shared<PopUpButton>(Rect(0, 0, 140, 26)), "disabled");
    disabled->addItemsWithTitles({ "Ask", "Always", "Never" });
    disabled->setEnabled(false);
    auto push = sheet.add("pushBeside", std::make_shared<Button>(Rect(0, 0, 90, 26)), "a push button beside");
    // Titled as the pop-up's chosen item, so the two controls can be compared side by side.
    push->setTitle("Always");

    sheet.newRow("Library pop-ups");
    auto menuButton = sheet.add("popUpMenu", std::make_shared<PopUpMenuButton>("Mode"), "pop-up menu button");
    // The menu button is built from its title alone, so its size is set afterwards.
    menuButton->setFrameSize({ 130, 26 });
    menuButton->addItems({ "Bars", "Beats", "Frames" });
    // Starts on "Bars".
    menuButton->selectItemAt(0);
    sheet.record("popUpMenu", menuButton);
    auto menuOff = sheet.add("popUpMenuDisabled", std::make_shared<PopUpMenuButton>("Mode"), "disabled");
    menuOff->setFrameSize({ 130, 26 });
    menuOff->addItems({ "Bars", "Beats" });
    menuOff->setEnabled(false);
    auto image = sheet.add("imageMenu",
        std::make_shared<ImageMenuButton>(MUVUtils::ButtonImageState(MUVIcon::Zuvavu::reload())), "image menu");
    image->setFrameSize({ 40, 26 });
    image->addItems({ "Reload", "Clear" });
    sheet.record("imageMenu", image);
    auto action = sheet.add("actionView", ActionViewPopUpButton::make({ 0, 0, 36, 26 }), "action view pop-up");
    action->setViewController(optionsPopover(sheet, "actionView", { "Count in", "Metronome", "Pre-roll" }));
    // The action kind is logged as "actionView action"; every other kind is logged as "actionView
    // options".
    action->setEventHandler([&log = sheet.log()](const ActionViewPopUpButton::Event& event) {
        log.note(event.kind == ActionViewPopUpButton::Event::Kind::action ? "actionView action" : "actionView options");
    });
    // The grid snap button gets no items here; only its changes are recorded.
    auto snap = sheet.add("gridSnap", GridSnapMenuButton::make({ 0, 0, 120, 26 }), "grid snap");
    sheet.record("gridSnap", snap);
    auto multiple
        = sheet.add("multipleSelect", MultipleSelectViewPopUpButton::make(Rect(0, 0, 150, 26)), "multiple select");
    multiple->setTitle("Instruments");
    multiple->addItems({ "Drums", "Bass", "Keys" });
    // The plain list shows no clear or select-all buttons, so only its item picks report.
    reportChoices(sheet, "multipleSelect", multiple);
    // The same list with its clear and select-all buttons under it.
    auto withOptions = sheet.add(
        "multipleSelectOptions", MultipleSelectViewPopUpButton::make(Rect(0, 0, 150, 26)), "with options");
    withOptions->setTitle("Sounds");
    withOptions->addItems({ "Kick", "Snare" });
    // This turns on the clear and select-all buttons that reportChoices handles through the
    // controller.
    withOptions->controller()->setShowOptions(true);
    reportChoices(sheet, "multipleSelectOptions", withOptions);
    auto viewPopUp = sheet.add("viewPopUp", std::make_shared<ViewPopUpButton>(Rect(0, 0, 40, 26)), "view pop-up");
    // The view pop-up shows the lock icon and holds a popover with two check boxes.
    viewPopUp->setImageState(MUVUtils::ButtonImageState(MUVIcon::Zuvavu::lock()));
    viewPopUp->setViewController(optionsPopover(sheet, "viewPopUp", { "Solo", "Mute" }));
    auto popover = sheet.add("popoverPopUp", PopoverPopUpButton::make({ 0, 0, 130, 26 }), "popover pop-up");
    popover->setTitle("Options");
    // Each popover's boxes are recorded under their owner's name, such as "popoverPopUp Loop".
    popover->setViewController(optionsPopover(sheet, "popoverPopUp", { "Loop", "Snap to bars" }));
}

} // namespace WidgetGallery
