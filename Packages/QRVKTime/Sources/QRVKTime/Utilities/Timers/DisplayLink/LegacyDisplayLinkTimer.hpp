#pragma once

#include "QRVKTime/Utilities/Timers/DisplayLink/DisplayLink.hpp"
#include "QRVKTime/Utilities/Timers/TimerModel.hpp"

#include <memory>

namespace QRVKTime {

// A timer on a DisplayLink: ticks once per refresh of the main display on the queue it was made
// with. When no DisplayLink can be made it logs the error, never ticks and reads an interval of 0,
// but still switches `state`. Releasing it in any state stops its ticks.
class LegacyDisplayLinkTimer final : public TimerModel {
public:
    static std::shared_ptr<LegacyDisplayLinkTimer> make(std::shared_ptr<platform::DispatchQueue> queue);
    explicit LegacyDisplayLinkTimer(std::shared_ptr<platform::DispatchQueue> queue);
    ~LegacyDisplayLinkTimer() override;

    TimerEventHandler eventHandler() const override { return m_eventHandler; }
    // Also becomes the DisplayLink's callback, absent included.
    void setEventHandler(TimerEventHandler handler) override;
    TimerState state() const override { return m_state; }
    double timeInterval() const override;

    void resume() override;
    void suspend() override;
    // Cancels the DisplayLink for good and drops it with the handler; `state` stays as it was.
    void dispose() override;

private:
    TimerEventHandler m_eventHandler;
    TimerState m_state = TimerState::suspended;
    std::shared_ptr<DisplayLink> m_displayLink;
};

} // namespace QRVKTime
