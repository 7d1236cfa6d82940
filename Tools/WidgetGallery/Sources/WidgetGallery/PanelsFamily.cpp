// The portable panels family: a panel docked in the gallery window (platform controls with the
// manager's detach button) that the detach button moves into a window of its own and back.
#include "WidgetGallery/Families.hpp"

#include "VURIV/Views/BorderedBackgroundView.hpp"
#include "VURIV/Windows/PortablePanels/PortablePanelManager.hpp"
#include "VURIV/Windows/PortablePanels/WindowModes.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/PopUpButton.hpp"
#include "Platform/AppKit/Slider.hpp"
#include "Platform/AppKit/TextField.hpp"

using namespace platform;
using namespace VURIV;

namespace WidgetGallery {

void buildPanels(Sheet& sheet)
{
    sheet.newRow("Docked panel");
    auto manager = PortablePanelManager::make("Mixer");
    sheet.keep(manager);
    auto panel = sheet.add("dockedPanel", std::make_shared<BorderedBackgroundView>(Rect(0, 0, 300, 150)), "docked");
    auto title = TextField::labelWithString("Mixer");
    title->setFrameOrigin({ 12, 120 });
    panel->addSubview(title);
    sheet.name("panelTitle", title);
    auto detach = manager->detachButton();
    detach->setFrameOrigin({ 270, 122 });
    panel->addSubview(detach);
    sheet.name("panelDetach", detach);
    auto mute = std::make_shared<Button>(Rect(12, 80, 80, 26));
    mute->setTitle("Mute");
    panel->addSubview(mute);
    sheet.record("panelMute", mute);
    auto solo = std::make_shared<Button>(Rect(100, 80, 90, 18));
    solo->setButtonType(ButtonType::switch_);
    solo->setTitle("Solo");
    panel->addSubview(solo);
    sheet.record("panelSolo", solo);
    auto output = std::make_shared<PopUpButton>(Rect(12, 44, 150, 26));
    output->addItemsWithTitles({ "Main out", "Bus 1", "Bus 2" });
    panel->addSubview(output);
    sheet.record("panelOutput", output);
    auto gain = std::make_shared<Slider>(Rect(12, 12, 200, 24));
    gain->setDoubleValue(0.6);
    panel->addSubview(gain);
    sheet.record("panelGain", gain);
    // In a window of its own the panel takes the window's size: its controls keep to its top left,
    // the detach button to its top right, and the slider stretches with it.
    for (const auto& view : panel->subviews())
        view->setAutoresizingMask({ AutoresizingMask::minYMargin
            | (view == detach      ? AutoresizingMask::minXMargin
                    : view == gain ? AutoresizingMask::width
                                   : 0u) });

    // The detach button moves the panel between its dock here and a window of its own.
    std::weak_ptr<View> weakPanel = panel;
    std::weak_ptr<View> dock = sheet.content();
    std::weak_ptr<PortablePanelManager> weakManager = manager;
    // Where the panel lay when it left: the sheet places it only once the family is built.
    auto dockedOrigin = std::make_shared<Point>();
    manager->setEventHandler([weakPanel, dock, weakManager, dockedOrigin, &log = sheet.log()](const auto&) {
        auto view = weakPanel.lock();
        auto host = dock.lock();
        auto owner = weakManager.lock();
        if (!view || !host || !owner)
            return;
        if (owner->isDetached()) {
            *dockedOrigin = view->frame().origin;
            owner->show(view);
            log.note("panel detached");
        } else {
            owner->close();
            view->setFrameOrigin(*dockedOrigin);
            host->addSubview(view);
            log.note("panel docked");
        }
    });
}

} // namespace WidgetGallery
