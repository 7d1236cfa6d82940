/*
 * Turns a TimerType value into a concrete timer, so a caller builds timers from data and keeps
 * only the TimerModel. The two frame durations are computed on each call from the frame-rate
 * helpers, not stored.
 */
#include "QRVKTime/Utilities/Timers/TimerFactory.hpp"

#include "QRVKTime/FrameRateExtensions.hpp"
#include "QRVKTime/Utilities/Timers/BasicTimer.hpp"
#include "QRVKTime/Utilities/Timers/OneShotTimer.hpp"
#include "QRVKTime/Utilities/Timers/RepeatingTimer.hpp"

namespace QRVKTime {

double TimerFactory::fps60()
{
    return frameDurationInSeconds(FrameRate::_60);
}

double TimerFactory::fps30()
{
    return frameDurationInSeconds(FrameRate::_30);
}

std::shared_ptr<TimerModel> TimerFactory::createTimer(const TimerType& type)
{
    // There is one call operator for each alternative of TimerType::Value, because std::visit
    // needs every case covered. A case added to the variant without an operator here fails to
    // compile.
    struct Maker {
        std::shared_ptr<TimerModel> operator()(const TimerType::Basic& basic) const
        {
            return BasicTimer::make(basic.timeInterval, basic.leeway);
        }
        std::shared_ptr<TimerModel> operator()(const TimerType::OneShot& oneShot) const
        {
            return OneShotTimer::make(oneShot.timeInterval, oneShot.qos);
        }
        std::shared_ptr<TimerModel> operator()(const TimerType::Repeating& repeating) const
        {
            return RepeatingTimer::make(repeating.timeInterval, repeating.qos, repeating.leeway);
        }
    };
    return std::visit(Maker {}, type.value());
}

} // namespace QRVKTime
