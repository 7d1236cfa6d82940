#include "MUVIcon/MacOS.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

#include "Platform/Graphics/Image.hpp"

namespace MUVIcon::macOS {

// Binds each accessor to a named system image through the platform's name constants rather than a
// bundle resource. The status accessors here are separate from MUVIcon::statusAvailable and its
// kin, which load the application's own Connection_Status resources.
MUVICON_SYSTEM_IMAGE(applicationIcon, platform::Image::applicationIconName)
MUVICON_SYSTEM_IMAGE(download, platform::Image::touchBarDownloadTemplateName)
MUVICON_SYSTEM_IMAGE(folderName, platform::Image::folderName)
MUVICON_SYSTEM_IMAGE(listView, platform::Image::listViewTemplateName)
MUVICON_SYSTEM_IMAGE(pause, platform::Image::touchBarPauseTemplateName)
MUVICON_SYSTEM_IMAGE(play, platform::Image::touchBarPlayTemplateName)
MUVICON_SYSTEM_IMAGE(smartBadgeTemplate, platform::Image::smartBadgeTemplateName)
MUVICON_SYSTEM_IMAGE(statusAvailable, platform::Image::statusAvailableName)
MUVICON_SYSTEM_IMAGE(statusNone, platform::Image::statusNoneName)
MUVICON_SYSTEM_IMAGE(statusPartiallyAvailable, platform::Image::statusPartiallyAvailableName)
MUVICON_SYSTEM_IMAGE(statusUnavailable, platform::Image::statusUnavailableName)
MUVICON_SYSTEM_IMAGE(stopProgressFreestandingTemplate, platform::Image::stopProgressFreestandingTemplateName)
MUVICON_SYSTEM_IMAGE(trashEmpty, platform::Image::trashEmptyName)
MUVICON_SYSTEM_IMAGE(trashFull, platform::Image::trashFullName)
MUVICON_SYSTEM_IMAGE(userGuest, platform::Image::userGuestName)

} // namespace MUVIcon::macOS
