#pragma once

// A drag that another program makes over our windows on the real X server (Xvfb, RealInput.hpp): a
// source of the X drag protocol on an X connection and thread of its own, as a program apart from ours.
// The pointer moves for real (XTest); the source tells the window under it where it is, as a source
// does on each move, hears the window's answer, drops, and hands its document over when the target
// asks for it, whole or (stalling) never. Main thread only, but for its own thread.

#include "Platform/Testing/RealInput.hpp"

#include <memory>
#include <optional>
#include <string>

namespace platform::test::real {

class ForeignDrag {
public:
    enum class Handing {
        // The whole document in one property.
        whole,
        // Announced in pieces, and no piece ever sent: the source stalls.
        stalls,
    };

    // A drag offering `document` under the MIME type `mimeType`. Check started() before using it.
    ForeignDrag(std::string mimeType, std::string document, Handing handing = Handing::whole);
    ~ForeignDrag();
    ForeignDrag(const ForeignDrag&) = delete;
    ForeignDrag& operator=(const ForeignDrag&) = delete;

    // Whether the source could connect and own the drag's data; why not where it could not.
    bool started() const;
    const std::string& failure() const;

    // Moves the pointer to `point` over `window` and tells the window the drag is there (entering it
    // the first time), as a source does, then spins the main loop until the window has answered.
    // Whether it takes the drag there; nothing where it did not answer within the time-out.
    std::optional<bool> moveTo(const Window& window, ScreenPoint point, double timeoutSeconds = 10);
    // Releases the drag where the pointer is, as a source does: drops on the window last moved over
    // where its last answer took the drag (true), else leaves it (false).
    bool release();
    // Whether the target has asked for the document, and whether it has told the source the drop is
    // finished (and with what: taken or refused).
    bool asked() const;
    std::optional<bool> finished() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform::test::real
