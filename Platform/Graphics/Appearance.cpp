/*
 * Keeps the application and system appearances for the whole process under one mutex, plus a
 * per-thread override set by Scope. The effective appearance is the application's own, else the
 * system's, else the light one from named. Each setter compares the effective appearance before
 * and after the change under the lock, and posts a notification only once the lock is released.
 * current() prefers the thread's innermost scope, and each Scope puts back the override it found,
 * so scopes unwind in reverse order of creation.
 */
#include "Platform/Graphics/Appearance.hpp"

#include "Platform/Foundation/NotificationCenter.hpp"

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
        // A function-local static is initialised on first use, and that initialisation is
        // thread-safe.
        static State s;
        return s;
    }

    thread_local std::shared_ptr<Appearance> t_current;

    std::shared_ptr<Appearance> effective(const State& s)
    {
        // Callers hold the mutex while calling this.
        if (s.application)
            return s.application;
        return s.system ? s.system : Appearance::named(Appearance::aquaName);
    }

    // Sets the application's or the system's appearance and tells, outside the lock, when that
    // changed the effective one.
    void setState(std::shared_ptr<Appearance> State::*member, std::shared_ptr<Appearance> appearance)
    {
        bool changed = false;
        {
            std::lock_guard lock(state().mutex);
            const auto before = effective(state());
            state().*member = std::move(appearance);
            // Compares pointers, which works because named returns one object per name. For
            // example, setting the system appearance to named(aquaName) when none was set leaves
            // the effective appearance the same object, so nothing is posted.
            changed = effective(state()) != before;
        }
        // The post happens after the lock is released, so observers can call the getters, which
        // take the same non-recursive mutex.
        if (changed)
            NotificationCenter::defaultCenter()->post(Appearance::effectiveApplicationAppearanceDidChangeNotification);
    }

} // namespace

std::shared_ptr<Appearance> Appearance::named(const std::string& name)
{
    // Each appearance is made once per process, so every lookup of a name returns the same
    // pointer.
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
    setState(&State::application, std::move(appearance));
}

std::shared_ptr<Appearance> Appearance::systemAppearance()
{
    std::lock_guard lock(state().mutex);
    return state().system ? state().system : named(aquaName);
}

void Appearance::setSystemAppearance(std::shared_ptr<Appearance> appearance)
{
    setState(&State::system, std::move(appearance));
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
    // Restores the override saved at construction, so nested scopes must end innermost first.
    t_current = m_previous;
}

} // namespace platform
