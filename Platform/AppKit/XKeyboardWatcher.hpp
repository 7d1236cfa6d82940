#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// The X server's keyboard layouts and the one in use, watched through the X keyboard extension on a
// connection of its own, served by the process's descriptor watching thread: a layout list loaded (setxkbmap, the
// desktop's settings) or a group switched is reported. Nothing where no X server or keyboard extension is available.
class XKeyboardWatcher {
public:
    struct State {
        // The comma-separated lists of the server's rules names ("us,de" and ",nodeadkeys").
        std::string layouts;
        std::string variants;
        // The group, that is the position in the lists, keys are typed through now.
        unsigned group = 0;
        bool operator==(const State&) const = default;
    };
    // Called on the watcher's serial queue with the state after each change.
    using Handler = std::function<void(const State&)>;

    // Connects to the display named by DISPLAY and reads the state. Nothing without one.
    static std::unique_ptr<XKeyboardWatcher> start(Handler handler);
    // Stops watching and closes the connection; the handler is not called after this returns. Not to
    // be called from the handler.
    ~XKeyboardWatcher();
    XKeyboardWatcher(const XKeyboardWatcher&) = delete;
    XKeyboardWatcher& operator=(const XKeyboardWatcher&) = delete;

    // The state read last. Any thread.
    State state() const;

    struct Impl;

private:
    explicit XKeyboardWatcher(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
