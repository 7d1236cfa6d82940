#pragma once

// The toolkit shows a drag's picture in a window of its own that follows the pointer, meant to let the
// pointer through to the windows below. On X11 (Qt 6.4) it makes that window anew as it shows it and
// the new window keeps the toolkit's note that it lets the pointer through without doing so: the
// picture under the pointer then takes the pointer's crossings at each move the drag follows, and a
// drag beside busy processors stopped following the pointer for good. Main thread only.

class QObject;
class QRegion;

namespace platform::qt::detail {

// While the returned object lives, every window of a drag's picture lets the pointer through, from the
// first event it gets (before the drag's loop reads a move), and shows only `shape` (its window's
// pixels; the picture's pixels that are not wholly clear): the new window lost that outline too, and
// where no compositor blends the picture its clear pixels showed as a pale box. Nothing where the
// display is not X11; an empty `shape` leaves the window whole.
QObject* watchDragPictureWindows(QObject* parent, const QRegion& shape);

} // namespace platform::qt::detail
