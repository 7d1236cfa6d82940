#include "Platform/Graphics/Appearance.hpp"

#include <mutex>

namespace platform {

namespace {

    struct State {
        std::mutex mutex;
        std::shared_ptr<Appearance> application;
        std::shared_ptr<Appearance> system;
    };

    State& state()
    {
        static State s;
        return s;
    }

    thread_local std::shared_ptr<Appearance> t_current;

} // namespace

std::shared_ptr<Appearance> Appearance::named(const std::string& name)
{
    static const auto dark = std::make_shared<Appearance>(darkAquaName, true);
    static const auto aqua = std::make_shared<Appearance>(aquaName, false);
    if (name == darkAquaName)
        return dark;
    if (name == aquaName)
        return aqua;
    return nullptr;
}

std::shared_ptr<Appearance> Appearance::applicationAppearance()
{
    std::lock_guard lock(state().mutex);
    return state().application;
}

void Appearance::setApplicationAppearance(std::shared_ptr<Appearance> appearance)
{
    std::lock_guard lock(state().mutex);
    state().application = std::move(appearance);
}

std::shared_ptr<Appearance> Appearance::systemAppearance()
{
    std::lock_guard lock(state().mutex);
    return state().system ? state().system : named(aquaName);
}

void Appearance::setSystemAppearance(std::shared_ptr<Appearance> appearance)
{
    std::lock_guard lock(state().mutex);
    state().system = std::move(appearance);
}

std::shared_ptr<Appearance> Appearance::effectiveApplicationAppearance()
{
    auto own = applicationAppearance();
    return own ? own : systemAppearance();
}

std::shared_ptr<Appearance> Appearance::current()
{
    return t_current ? t_current : effectiveApplicationAppearance();
}

Appearance::Scope::Scope(std::shared_ptr<Appearance> appearance)
    : m_previous(t_current)
{
    // An absent appearance inherits the surrounding one.
    if (appearance)
        t_current = std::move(appearance);
}

Appearance::Scope::~Scope()
{
    t_current = m_previous;
}

} // namespace platform
