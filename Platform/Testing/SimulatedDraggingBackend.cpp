/*
 * Keeps each session it is asked to run, without running it; lastSession is null when there is
 * none.
 */
#include "Platform/Testing/SimulatedDraggingBackend.hpp"

namespace platform {

void SimulatedDraggingBackend::run(const std::shared_ptr<DraggingSession>& session)
{
    m_sessions.push_back(session);
}

std::shared_ptr<DraggingSession> SimulatedDraggingBackend::lastSession() const
{
    return m_sessions.empty() ? nullptr : m_sessions.back();
}

} // namespace platform
