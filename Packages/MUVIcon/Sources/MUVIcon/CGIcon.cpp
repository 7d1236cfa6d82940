/*
 * Turns a few catalogue images, drawn from several icon namespaces, into CGImage bitmaps for
 * layer-drawn widgets. Each accessor made by MUVICON_CG_ICON renders its source once, inside a
 * function-local static, and returns the same reference from then on. C++ initialises such statics
 * only once even when threads race on the first call.
 */
#include "MUVIcon/CGIcon.hpp"

#include "MUVIcon/Action.hpp"
#include "MUVIcon/IAC.hpp"
#include "MUVIcon/LibraryNavigation.hpp"
#include "MUVIcon/MacOS.hpp"
#include "MUVIcon/Marker.hpp"

namespace MUVIcon::CGIcon {

namespace {

    // An empty source gives a null CGImageRef rather than calling cgImage.
    platform::CGImageRef render(const ImagePtr& source)
    {
        return source ? cgImage(*source) : nullptr;
    }

} // namespace

// The static is filled on the first call only. A source image that changes later is not rendered
// again.
#define MUVICON_CG_ICON(member, source)                                                                                \
    const platform::CGImageRef& member()                                                                               \
    {                                                                                                                  \
        static const platform::CGImageRef image = render(source());                                                    \
        return image;                                                                                                  \
    }

// Accessor names can differ from their sources: stockMedia reads LibraryNavigation::mediaBridge,
// and frameio reads IAC::frameio_app.
MUVICON_CG_ICON(muvSounds, IAC::muvSoundsAppIcon)
MUVICON_CG_ICON(application, macOS::applicationIcon)
MUVICON_CG_ICON(element, Action::element)
MUVICON_CG_ICON(export_, Action::export_)
MUVICON_CG_ICON(frameio, IAC::frameio_app)
MUVICON_CG_ICON(soundpacks, LibraryNavigation::soundpacks)
MUVICON_CG_ICON(stockMedia, LibraryNavigation::mediaBridge)
MUVICON_CG_ICON(syncMarker, Marker::sync)
MUVICON_CG_ICON(video, MUVIcon::video)

} // namespace MUVIcon::CGIcon
