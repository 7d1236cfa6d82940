#include "MUVIcon/LibraryNavigation.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::LibraryNavigation {

// Binds each library navigation accessor to its bundle resource. Every highlighted twin, whether
// its member ends in Active or Down, loads the plain resource name with -active appended, as home
// loads home and homeDown loads home-active.
MUVICON_BUNDLE_IMAGE(muvSounds, "muvsounds-library")
MUVICON_BUNDLE_IMAGE(muvSoundsActive, "muvsounds-library-active")
MUVICON_BUNDLE_IMAGE(muvSoundsStems, "muvsounds-stems")
MUVICON_BUNDLE_IMAGE(muvSoundsStemsActive, "muvsounds-stems-active")
MUVICON_BUNDLE_IMAGE(muvSoundsGenerate, "muvsounds-generate")
MUVICON_BUNDLE_IMAGE(muvSoundsGenerateActive, "muvsounds-generate-active")
MUVICON_BUNDLE_IMAGE(extensions, "extensions")
MUVICON_BUNDLE_IMAGE(extensionsActive, "extensions-active")
MUVICON_BUNDLE_IMAGE(home, "home")
MUVICON_BUNDLE_IMAGE(homeDown, "home-active")
MUVICON_BUNDLE_IMAGE(mediaBridge, "media-bridge")
MUVICON_BUNDLE_IMAGE(mediaBridgeDown, "media-bridge-active")
MUVICON_BUNDLE_IMAGE(playlists, "playlists")
MUVICON_BUNDLE_IMAGE(playlistsDown, "playlists-active")
MUVICON_BUNDLE_IMAGE(replace, "replace")
MUVICON_BUNDLE_IMAGE(replaceDown, "replace-active")
MUVICON_BUNDLE_IMAGE(search, "search")
MUVICON_BUNDLE_IMAGE(searchDown, "search-active")
MUVICON_BUNDLE_IMAGE(soundpacks, "pack-manager")
MUVICON_BUNDLE_IMAGE(soundpacksDown, "pack-manager-active")
MUVICON_BUNDLE_IMAGE(triggerPad, "trigger-pads")
MUVICON_BUNDLE_IMAGE(triggerPadDown, "trigger-pads-active")
MUVICON_BUNDLE_IMAGE(triggersManager, "trigger-sets")
MUVICON_BUNDLE_IMAGE(triggersManagerDown, "trigger-sets-active")
MUVICON_BUNDLE_IMAGE(help, "help")
MUVICON_BUNDLE_IMAGE(helpActive, "help-active")

} // namespace MUVIcon::LibraryNavigation
