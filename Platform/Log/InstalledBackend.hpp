#pragma once

#include "Platform/Log/NeverDestroyed.hpp"

#include <memory>
#include <mutex>
#include <utility>

namespace platform {

// The back end of an interface that the process uses: the interface's default, made on first use,
// unless another was installed (tests install theirs with test::ScopedBackend). An interface takes it
// on as `class Menus : public InstalledBackend<Menus>` and defines `static std::shared_ptr<Menus>
// makeDefault()`. Both calls may come from any thread; a caller keeps what current() answered for as
// long as it uses it, so a back end replaced meanwhile lives until that use ends.
template <typename Interface> class InstalledBackend {
public:
    using InstalledInterface = Interface;

    // The installed back end; the default unless another was installed.
    static std::shared_ptr<Interface> current()
    {
        auto& slot = installed();
        std::lock_guard lock(slot.mutex);
        if (!slot.backend)
            slot.backend = Interface::makeDefault();
        return slot.backend;
    }

    // Installs `backend`, nullptr going back to the default; answers the one it replaces (nullptr when
    // that was the default not yet made), for the caller to put back.
    static std::shared_ptr<Interface> setCurrent(std::shared_ptr<Interface> backend)
    {
        auto& slot = installed();
        std::lock_guard lock(slot.mutex);
        std::swap(slot.backend, backend);
        return backend;
    }

private:
    struct Slot {
        std::mutex mutex;
        std::shared_ptr<Interface> backend;
    };

    static Slot& installed()
    {
        static NeverDestroyed<Slot> slot;
        return *slot;
    }
};

} // namespace platform
