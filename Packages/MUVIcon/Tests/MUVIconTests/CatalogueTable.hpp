/*
 * Builds the one table that the catalogue tests walk, with one CatalogueMember per accessor. Each
 * row gives a printable name and a pointer to the accessor. It also gives the bundle resource the
 * accessor must match, its expected point size and, on a base row, the accessor of its pressed,
 * active, disabled or off twin. The tests iterate this table rather than the headers, so an
 * accessor left out is skipped by every table-driven test. The name's text before the last dot
 * becomes its contact-sheet group.
 */
#pragma once

#include "MUVIcon/Action.hpp"
#include "MUVIcon/File.hpp"
#include "MUVIcon/FileType.hpp"
#include "MUVIcon/Folder.hpp"
#include "MUVIcon/IAC.hpp"
#include "MUVIcon/LibraryNavigation.hpp"
#include "MUVIcon/Logo.hpp"
#include "MUVIcon/MUVIcon.hpp"
#include "MUVIcon/MacOS.hpp"
#include "MUVIcon/Menu.hpp"
#include "MUVIcon/Transport.hpp"
#include "MUVIcon/WindowToolbar.hpp"
#include "MUVIcon/Zuvavu.hpp"

#include "Platform/Graphics/Geometry.hpp"

#include <string>
#include <vector>

// Every member the catalogue holds so far, with the resource it is made from, its size in
// points and its pressed, active or disabled partner.
struct CatalogueMember {
    // Written as Group.member, or as a bare member for the MUVIcon namespace itself. It labels
    // failures and contact-sheet cells, and its prefix picks the group sheet. The partner test
    // appends Down or Active to it to look up twins.
    std::string name;
    // Returns a reference, so tests can compare the addresses from two calls to see that one
    // stored ImagePtr comes back. Tests also compare it with the reference an alias returns.
    const MUVIcon::ImagePtr& (*read)();
    // The member must match image(resource) pixel for pixel at two pixels per point. The bundle
    // test gathers every non-empty value here plus the splash names, and the bundle's file stems
    // must equal that set exactly. A resource listed twice is therefore accepted, but a bundle
    // file named in neither place fails.
    std::string resource; // empty for a system image
    // Compared with the loaded image's size unless left as a default Size. For example, regular is
    // 24 × 24 points, which the pixel comparisons draw as a 48 × 48 bitmap.
    platform::Size size;
    // Null when there is no twin. Only the base row carries the partner, never the twin's own row,
    // and the twin need not follow the naming scheme: muvApp's partner is muvAppDisabled and
    // statusAvailable's is statusNone. The partner test checks that base and partner have equal
    // sizes but different pixels, so twins drawn from one picture would fail.
    const MUVIcon::ImagePtr& (*partner)() = nullptr;
};

// Returns a function-local static vector that is built on the first call and reused by every later
// call. Because the function is inline in a header, the test files that include it share that one
// vector. Building the rows only stores function addresses, so no image loads until a test calls
// read or partner.
inline const std::vector<CatalogueMember>& catalogueMembers()
{
    using namespace MUVIcon;
    // Named point sizes reused by the rows. Rows that fit none of them, such as the 400 × 240
    // background and the 28 × 16 switches, give their size inline.
    const platform::Size small { 16, 16 }, stepper { 20, 12 }, regular { 24, 24 }, large { 32, 32 }, icon { 64, 64 };
    // The trailing partner field is left out on twin rows and on rows without a twin, so it stays
    // null. The only row with an empty resource, the stop-progress template, is a system image. It
    // skips the resource comparison, is left out of the bundle check, and is expected to load even
    // without the bundle.
    static const std::vector<CatalogueMember> members {
        { "FileType.muvLibrary", FileType::muvLibrary, "MUV2_muvLibrary", icon },
        { "FileType.muvAudio", FileType::muvAudio, "MUV2_muvAudio", icon },
        { "FileType.muvClip", FileType::muvClip, "MUV2_muvClip", icon },
        { "FileType.muvIndex", FileType::muvIndex, "MUV2_muvIndex", icon },
        { "FileType.muvPlaylist", FileType::muvPlaylist, "MUV2_muvPlaylist", icon },
        { "FileType.muvStack", FileType::muvStack, "MUV2_muvStack", icon },
        { "FileType.muvTags", FileType::muvTags, "MUV2_muvTags", icon },
        { "FileType.muvTriggers", FileType::muvTriggers, "MUV2_muvTriggers", icon },
        { "File.genericDocument", File::genericDocument, "GenericDocumentIcon", icon },
        { "File.text", File::text, "GenericApplicationIcon", icon },
        { "File.clippingText", File::clippingText, "ClippingText_16x16", small },
        { "Folder.folder", Folder::folder, "MUV2_folder", icon },
        { "Folder.emptyFolder", Folder::emptyFolder, "empty-folder", icon },
        { "Folder.taggedFolder", Folder::taggedFolder, "MUV2_taggedFolder", icon },

        { "Logo.muvApp", Logo::muvApp, "muv-app", large, Logo::muvAppDisabled },
        { "Logo.muvAppDisabled", Logo::muvAppDisabled, "muv-app-disabled", large },

        { "Zuvavu.background", Zuvavu::background, "FCPCorvelBackground2-cropped", { 400, 240 } },
        { "Zuvavu.bounce", Zuvavu::bounce, "BounceIcon_Off", large, Zuvavu::bounceActive },
        { "Zuvavu.bounceActive", Zuvavu::bounceActive, "BounceIcon_Drag", large },
        { "Zuvavu.clear", Zuvavu::clear, "FCP_Button_Clear", regular },
        { "Zuvavu.importProject", Zuvavu::importProject, "ImportProjectIcon_Off", large, Zuvavu::importProjectActive },
        { "Zuvavu.importProjectActive", Zuvavu::importProjectActive, "ImportProjectIcon_On", large },
        { "Zuvavu.lock", Zuvavu::lock, "FCP_Button_Lock", regular, Zuvavu::lockActive },
        { "Zuvavu.lockActive", Zuvavu::lockActive, "FCP_Button_Lock_Down", regular },
        { "Zuvavu.reconform", Zuvavu::reconform, "reconform", large, Zuvavu::reconformActive },
        { "Zuvavu.reconformActive", Zuvavu::reconformActive, "reconform-active", large },
        { "Zuvavu.reload", Zuvavu::reload, "FCP_Button_Reload", regular },
        { "Zuvavu.replace", Zuvavu::replace, "FCP_Button_Replace", regular },
        { "Zuvavu.search", Zuvavu::search, "FCP_Button_Search", regular, Zuvavu::searchActive },
        { "Zuvavu.searchActive", Zuvavu::searchActive, "FCP_Button_Search_Down", regular },
        { "Zuvavu.setInPoint", Zuvavu::setInPoint, "FCP_Button_SetInPoint", regular },
        { "Zuvavu.setOutPoint", Zuvavu::setOutPoint, "FCP_Button_SetOutPoint", regular },
        { "Zuvavu.triggers", Zuvavu::triggers, "FCP_Button_Triggers", regular, Zuvavu::triggersActive },
        { "Zuvavu.triggersActive", Zuvavu::triggersActive, "FCP_Button_Triggers_Down", regular },

        { "Transport.fastForward", Transport::fastForward, "transport-forward", regular, Transport::fastForwardDown },
        { "Transport.fastForwardDown", Transport::fastForwardDown, "transport-forward-active", regular },
        { "Transport.favorite", Transport::favorite, "transport-favorite", regular, Transport::favoriteActive },
        { "Transport.favoriteActive", Transport::favoriteActive, "transport-favorite-active", regular },
        { "Transport.link", Transport::link, "transport-link", regular, Transport::linkActive },
        { "Transport.linkActive", Transport::linkActive, "transport-link-active", regular },
        { "Transport.loop", Transport::loop, "transport-loop", regular, Transport::loopDown },
        { "Transport.loopDown", Transport::loopDown, "transport-loop-active", regular },
        { "Transport.mtc", Transport::mtc, "transport-mtc-external-sync", regular, Transport::mtcDown },
        { "Transport.mtcDown", Transport::mtcDown, "transport-mtc-external-sync-active", regular },
        { "Transport.nextMarker", Transport::nextMarker, "transport-next-marker", regular, Transport::nextMarkerDown },
        { "Transport.nextMarkerDown", Transport::nextMarkerDown, "transport-next-marker-active", regular },
        { "Transport.play", Transport::play, "transport-play", regular, Transport::playDown },
        { "Transport.playDown", Transport::playDown, "transport-play-active", regular },
        { "Transport.preview", Transport::preview, "preview", regular, Transport::previewActive },
        { "Transport.previewActive", Transport::previewActive, "preview-active", regular },
        { "Transport.previousMarker", Transport::previousMarker, "transport-previous-marker", regular,
            Transport::previousMarkerDown },
        { "Transport.previousMarkerDown", Transport::previousMarkerDown, "transport-previous-marker-active", regular },
        { "Transport.record", Transport::record, "transport-record", regular, Transport::recordDown },
        { "Transport.recordDown", Transport::recordDown, "transport-record-active", regular },
        { "Transport.rewind", Transport::rewind, "transport-rewind", regular, Transport::rewindDown },
        { "Transport.rewindDown", Transport::rewindDown, "transport-rewind-active", regular },
        { "Transport.slip", Transport::slip, "transport-slip-tool", regular, Transport::slipDown },
        { "Transport.slipDown", Transport::slipDown, "transport-slip-tool-active", regular },
        { "Transport.stepBack", Transport::stepBack, "transport-step-back", regular, Transport::stepBackDown },
        { "Transport.stepBackDown", Transport::stepBackDown, "transport-step-back-active", regular },
        { "Transport.stepForward", Transport::stepForward, "transport-step-forward", regular,
            Transport::stepForwardDown },
        { "Transport.stepForwardDown", Transport::stepForwardDown, "transport-step-forward-active", regular },
        { "Transport.syncLock", Transport::syncLock, "SyncLock", regular, Transport::syncLockOff },
        { "Transport.syncLockOff", Transport::syncLockOff, "SyncLock_Off", regular },
        { "Transport.toBeginning", Transport::toBeginning, "transport-go-to-beginning", regular,
            Transport::toBeginningDown },
        { "Transport.toBeginningDown", Transport::toBeginningDown, "transport-go-to-beginning-active", regular },
        { "Transport.toEnd", Transport::toEnd, "transport-go-to-end", regular, Transport::toEndDown },
        { "Transport.toEndDown", Transport::toEndDown, "transport-go-to-end-active", regular },

        { "IAC.muvSoundsAppIcon", IAC::muvSoundsAppIcon, "MUVSoundsAppIcon", icon },
        { "IAC.muvSoundsStockMedia", IAC::muvSoundsStockMedia, "muvsounds_bw", large, IAC::muvSoundsStockMediaActive },
        { "IAC.muvSoundsStockMediaActive", IAC::muvSoundsStockMediaActive, "muvsounds_color", large },
        { "IAC.frameio_app", IAC::frameio_app, "FrameIOApplication", icon },
        { "IAC.frameIOVersionStack", IAC::frameIOVersionStack, "FrameIOVersionStack", large },
        { "IAC.exportFinalCutPro", IAC::exportFinalCutPro, "Export_FinalCut", icon },
        { "IAC.exportPremiere", IAC::exportPremiere, "Export_Premiere", icon },
        { "IAC.exportResolve", IAC::exportResolve, "Export_Resolve", icon },
        { "IAC.exportAudition", IAC::exportAudition, "Export_Audition", icon },
        { "IAC.exportLogic", IAC::exportLogic, "Export_Logic", icon },
        { "IAC.exportMediaComposer", IAC::exportMediaComposer, "Export_MediaComposer", icon },
        { "IAC.exportProTools", IAC::exportProTools, "Export_ProTools", icon },
        { "IAC.exportStudioOne", IAC::exportStudioOne, "Export_StudioOne", icon },
        { "IAC.exportFinalCutPro_16", IAC::exportFinalCutPro_16, "Export_FinalCut_16x16", small },
        { "IAC.exportPremiere_16", IAC::exportPremiere_16, "Export_Premiere_16x16", small, IAC::exportPremiere_off_16 },
        { "IAC.exportPremiere_off_16", IAC::exportPremiere_off_16, "Export_Premiere_Off_16x16", small },
        { "IAC.exportResolve_16", IAC::exportResolve_16, "Export_Resolve_16x16", small },
        { "IAC.epidemicSound", IAC::epidemicSound, "epidemicsound_color", large },

        { "Action.audio", Action::audio, "action-audio", small, Action::audioActive },
        { "Action.audioActive", Action::audioActive, "action-audio-active", small },
        { "Action.checkbox", Action::checkbox, "checkbox", small, Action::checkboxActive },
        { "Action.checkboxActive", Action::checkboxActive, "checkbox-active", small },
        { "Action.closeButton", Action::closeButton, "close-button", small, Action::closeButtonDown },
        { "Action.closeButtonDown", Action::closeButtonDown, "close-button-active", small },
        { "Action.contextualActions", Action::contextualActions, "contextualActions", small,
            Action::contextualActionsDown },
        { "Action.contextualActionsDown", Action::contextualActionsDown, "contextualActionsActive", small },
        { "Action.error", Action::error, "error", small, Action::errorDown },
        { "Action.errorDown", Action::errorDown, "error-active", small },
        { "Action.expandPanel", Action::expandPanel, "expand-panel", small, Action::expandPanelDown },
        { "Action.expandPanelDown", Action::expandPanelDown, "expand-panel-active", small },
        { "Action.export", Action::export_, "export-panel", small, Action::exportDown },
        { "Action.exportDown", Action::exportDown, "export-panel-active", small },
        { "Action.importPanel", Action::importPanel, "import-panel", small, Action::importPanelDown },
        { "Action.importPanelDown", Action::importPanelDown, "import-panel-active", small },
        { "Action.refresh", Action::refresh, "refresh", small, Action::refreshActive },
        { "Action.refreshActive", Action::refreshActive, "refresh-active", small },
        { "Action.reset", Action::reset, "reset", small, Action::resetActive },
        { "Action.resetActive", Action::resetActive, "reset-active", small },
        { "Action.showInFinder", Action::showInFinder, "show-in-finder", small, Action::showInFinderActive },
        { "Action.showInFinderActive", Action::showInFinderActive, "show-in-finder-active", small },
        { "Action.stepperDown", Action::stepperDown, "stepper-down", stepper, Action::stepperDownActive },
        { "Action.stepperDownActive", Action::stepperDownActive, "stepper-down-active", stepper },
        { "Action.stepperUp", Action::stepperUp, "stepper-up", stepper, Action::stepperUpActive },
        { "Action.stepperUpActive", Action::stepperUpActive, "stepper-up-active", stepper },

        { "LibraryNavigation.replace", LibraryNavigation::replace, "replace", regular, LibraryNavigation::replaceDown },
        { "LibraryNavigation.replaceDown", LibraryNavigation::replaceDown, "replace-active", regular },
        { "LibraryNavigation.search", LibraryNavigation::search, "search", regular, LibraryNavigation::searchDown },
        { "LibraryNavigation.searchDown", LibraryNavigation::searchDown, "search-active", regular },
        { "Menu.checkmark", Menu::checkmark, "menu-checked", small },
        { "WindowToolbar.leftPanel", WindowToolbar::leftPanel, "left-panel", small, WindowToolbar::leftPanelDown },
        { "WindowToolbar.leftPanelDown", WindowToolbar::leftPanelDown, "left-panel-active", small },
        { "WindowToolbar.revealPanel", WindowToolbar::revealPanel, "forward", small, WindowToolbar::revealPanelDown },
        { "WindowToolbar.revealPanelDown", WindowToolbar::revealPanelDown, "back", small },
        { "WindowToolbar.rightPanel", WindowToolbar::rightPanel, "right-panel", small, WindowToolbar::rightPanelDown },
        { "WindowToolbar.rightPanelDown", WindowToolbar::rightPanelDown, "right-panel-active", small },
        { "macOS.stopProgressFreestandingTemplate", macOS::stopProgressFreestandingTemplate, "", small },
        { "statusAvailable", MUVIcon::statusAvailable, "Connection_Status_On", small, MUVIcon::statusNone },
        { "statusNone", MUVIcon::statusNone, "Connection_Status_Off", small },
        { "switchEnableOff", MUVIcon::switchEnableOff, "toggle-off", { 28, 16 } },
        { "switchEnableOn", MUVIcon::switchEnableOn, "toggle-on-yellow", { 28, 16 } },
        { "switchEnableOnGreen", MUVIcon::switchEnableOnGreen, "toggle-on-green", { 28, 16 } },
    };
    // The vector is const, so no test can add or remove rows, and every test sees the same list.
    return members;
}
