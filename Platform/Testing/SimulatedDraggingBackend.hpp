#pragma once

#include "Platform/AppKit/DraggingSession.hpp"

#include <memory>
#include <vector>

namespace platform {

// A drag back end that keeps the sessions for a test to drive step by step (moveTo, drop, cancel).
// Installed with test::ScopedBackend.
class SimulatedDraggingBackend : public DraggingBackend {
public:
    void run(const std::shared_ptr<DraggingSession>& session) override;
    const std::vector<std::shared_ptr<DraggingSession>>& sessions() const { return m_sessions; }
    std::shared_ptr<DraggingSession> lastSession() const;

private:
    std::vector<std::shared_ptr<DraggingSession>> m_sessions;
};

} // namespace platform
