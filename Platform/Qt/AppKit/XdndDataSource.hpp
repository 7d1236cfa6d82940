#pragma once

// Private to Platform/Qt and the test tools.

class QMimeData;

namespace platform::qt {

// Qt's X11 drag source hands the drop target the data in one request to the X server, and the server
// closes the connection of a client whose request is larger than its limit (about 16 MB with
// BIG-REQUESTS), so a large drag cut the dragging process off its display. From the first call, this
// process answers the drop target's requests for a format `data` holds itself: in one piece where it
// fits in a request, else in pieces by the X selection's incremental transfer (INCR), which receiving
// toolkits read. Call it with each drag's data before the drag starts; it answers for the latest until
// that data is gone. Does nothing off X11.
void offerDragDataInPieces(QMimeData* data);

} // namespace platform::qt
