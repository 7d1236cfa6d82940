#pragma once

#include "MUVXPC/MUVRemoteModel.hpp"

#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/MachXPCService.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <functional>
#include <memory>
#include <string>

namespace MUVXPC {

// The main application's end of the link: registers an anonymous listener with the extension's named
// host and exports its delegate on every connection the host opens. Registration and connection
// callbacks come on the link's queues. Setting `isConnected` runs `connectionHandler` with the value set,
// at once on the link's queue that sets it: at a registration's answer (true when taken, else false),
// when the link ends (false) and when the host gives the link back (true). It runs one call at a time,
// in the order of the changes, so that the last value it was given is the state that holds. While it
// runs, the link waits: it must not wait for its link (the host's first call, another change of this
// client), nor for the thread that releases the client. The completion and the other handlers run on
// the main thread, each in a task of its own, posted in that same order (after the connectionHandler
// call of their change). No handler throws.
// A link that the host hands to a newer registration ends with `replacementHandler` instead of
// `invalidationHandler`: the client was replaced, the link did not break. Its listener stays open, so
// that the host gives the link back once the newer client goes: the client is then connected again
// without registering. A replaced client that the host no longer keeps (it lost its place, or the host
// ends) is told so, never given a link: `unplacedHandler` runs (`invalidationHandler` where none is
// set), its listener is closed, and it registers again with start().
// The link's callbacks hold only the client's state, never the client: released, it ends its
// connections and its listener at once, on the releasing thread. Once the release has returned, no
// handler of the client runs and none starts, but one on the releasing thread itself (a handler
// that let go of the client): the release waits for those of other threads.
class ServiceClient {
public:
    using Handler = std::function<void()>;
    using ConnectionHandler = std::function<void(bool)>;

    static std::shared_ptr<ServiceClient> make(
        std::string identifier, std::string hostName, std::shared_ptr<MUVRemoteModel> delegate);
    ~ServiceClient();

    const std::string& hostName() const;
    const std::string& identifier() const;
    std::shared_ptr<MUVRemoteModel> delegate() const;
    void setDelegate(std::shared_ptr<MUVRemoteModel> delegate);
    bool isConnected() const;
    // Whether a newer registration took the link and the client waits to be given it back.
    bool isReplaced() const;
    Handler interruptionHandler() const;
    void setInterruptionHandler(Handler handler);
    Handler invalidationHandler() const;
    void setInvalidationHandler(Handler handler);
    Handler replacementHandler() const;
    void setReplacementHandler(Handler handler);
    Handler unplacedHandler() const;
    void setUnplacedHandler(Handler handler);
    ConnectionHandler connectionHandler() const;
    void setConnectionHandler(ConnectionHandler handler);
    // The listener of the latest registration, while it is open.
    std::shared_ptr<platform::XPCListener> currentListener() const;

    // Registers with the host; `completionHandler` runs on the main thread with whether the registration
    // was taken, after `connectionHandler`, except when the client is already connected or has been
    // released. A registration that finds no host (none published, or a socket left by one that died)
    // is said once, as news, until one answers.
    void start(std::function<void(bool taken)> completionHandler = nullptr);
    // As start(), the completion told how the registration ended and why, where it was not taken (a
    // caller waits for a host that is not there quietly, and registers again after a refusal).
    void start(std::function<void(const platform::MachXPCService::Result&)> completionHandler);
    void invalidate();

private:
    // What the link's callbacks hold (ServiceClient.cpp).
    class Core;
    explicit ServiceClient(std::shared_ptr<Core> core);

    const std::shared_ptr<Core> m_core;
};

} // namespace MUVXPC
