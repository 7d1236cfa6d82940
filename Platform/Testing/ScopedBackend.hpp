#pragma once

#include <memory>
#include <utility>

namespace platform::test {

// Installs a back end (an interface's InstalledBackend) for the life of a scope and puts back the one
// it replaced when the scope ends, also when a test fails part way, so that no test leaves its back
// end to the next. `test::ScopedBackend menus(std::make_shared<RecordingMenus>()); menus->shown()`.
template <typename Backend> class ScopedBackend {
public:
    using Interface = typename Backend::InstalledInterface;

    explicit ScopedBackend(std::shared_ptr<Backend> backend)
        : m_backend(backend)
        , m_previous(Interface::setCurrent(std::move(backend)))
    {
    }
    ~ScopedBackend() { Interface::setCurrent(std::move(m_previous)); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

    const std::shared_ptr<Backend>& get() const { return m_backend; }
    Backend& operator*() const { return *m_backend; }
    Backend* operator->() const { return m_backend.get(); }

private:
    std::shared_ptr<Backend> m_backend;
    std::shared_ptr<Interface> m_previous;
};

} // namespace platform::test
