/*
 * Supplies the clock layers animate by, the per-thread transaction settings, the engine that ticks
 * layers, and the math that turns time into a value. The shared clock is made lazily under a mutex
 * and can be replaced at any time. Transaction settings live in a thread-local stack whose bottom
 * level is never popped, so begin/commit pairs nest and an extra commit leaves the defaults. The
 * engine holds weak references to layers: a tick asks each live one to drop finished animations,
 * then forgets layers that died or have no animation keys left. animationProgress maps elapsed
 * time to a timed fraction, which interpolate uses to blend a from value and a to value.
 */
#include "Platform/Graphics/Animation.hpp"

#include "Platform/Graphics/Layer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace platform {

namespace {

    class SteadyClock : public AnimationClock {
    public:
        double now() const override
        {
            // Seconds since the steady clock's epoch as a double; only differences between
            // readings and begin times matter.
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        }
    };

    std::mutex s_clockMutex;
    std::shared_ptr<AnimationClock> s_clock;

    struct TransactionLevel {
        bool disableActions = false;
        double duration = 0.25;
    };

    // Starts with one level holding the defaults (actions enabled, 0.25 s), so back() has an
    // element on every thread without setup.
    thread_local std::vector<TransactionLevel> t_transactions { TransactionLevel {} };

    // Expects t in 0...1, which animationProgress clamps to; each curve keeps 0 at 0 and 1 at 1.
    // At t = 0.25, easeIn gives 0.0625, easeOut 0.4375, and easeInEaseOut 0.15625.
    double timing(TimingFunction f, double t)
    {
        switch (f) {
        case TimingFunction::linear:
            return t;
        case TimingFunction::easeIn:
            return t * t;
        case TimingFunction::easeOut:
            return 1 - (1 - t) * (1 - t);
        case TimingFunction::easeInEaseOut:
        case TimingFunction::default_:
            return t * t * (3 - 2 * t);
        }
        // Reached only for a value outside the enumerators.
        return t;
    }

    double mix(double a, double b, double f)
    {
        return a + (b - a) * f;
    }

} // namespace

std::shared_ptr<AnimationClock> AnimationClock::shared()
{
    // Creation happens under the lock, so threads that call this first at the same time all get
    // the same clock.
    std::lock_guard lock(s_clockMutex);
    if (!s_clock)
        s_clock = std::make_shared<SteadyClock>();
    return s_clock;
}

void AnimationClock::setShared(std::shared_ptr<AnimationClock> clock)
{
    std::lock_guard lock(s_clockMutex);
    // Later calls to shared() return the new clock; anyone still holding the old pointer keeps it
    // alive.
    s_clock = std::move(clock);
}

std::shared_ptr<BasicAnimation> BasicAnimation::make(std::string keyPath)
{
    auto animation = std::make_shared<BasicAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}

void Transaction::begin()
{
    // Copies the current level, so a nested transaction inherits the outer settings until it
    // changes them.
    t_transactions.push_back(t_transactions.back());
}

void Transaction::commit()
{
    // Keeps the bottom level, so a commit without a matching begin does nothing.
    if (t_transactions.size() > 1)
        t_transactions.pop_back();
}

bool Transaction::disableActions()
{
    return t_transactions.back().disableActions;
}
void Transaction::setDisableActions(bool disable)
{
    t_transactions.back().disableActions = disable;
}
double Transaction::animationDuration()
{
    return t_transactions.back().duration;
}
void Transaction::setAnimationDuration(double seconds)
{
    t_transactions.back().duration = seconds;
}

AnimationEngine& AnimationEngine::shared()
{
    static AnimationEngine engine;
    return engine;
}

void AnimationEngine::track(const std::shared_ptr<Layer>& layer)
{
    // The linear scan keeps each layer once; tracking an already tracked layer does nothing.
    for (const auto& weak : m_layers)
        if (weak.lock() == layer)
            return;
    m_layers.push_back(layer);
}

void AnimationEngine::tick()
{
    const double now = AnimationClock::shared()->now();
    // Iterates a copy, so m_layers may change during the calls (for example through track) without
    // invalidating the loop.
    auto layers = m_layers;
    for (const auto& weak : layers)
        if (auto layer = weak.lock())
            layer->removeFinishedAnimations(now);
    // Runs after every layer has dropped its finished animations, so only layers that still hold
    // an animation stay tracked.
    std::erase_if(m_layers, [](const std::weak_ptr<Layer>& weak) {
        auto layer = weak.lock();
        return !layer || layer->animationKeys().empty();
    });
}

bool AnimationEngine::hasRunningAnimations()
{
    // Ticks first, so animations that have just finished are not counted as running.
    tick();
    return !m_layers.empty();
}

std::optional<double> animationProgress(const Animation& a, double begin, double now, bool* finished)
{
    if (finished)
        *finished = false;
    // A duration of zero or less falls back to the calling thread's current transaction duration,
    // read anew on each call.
    const double d = a.duration > 0 ? a.duration : Transaction::animationDuration();
    const double elapsed = now - begin;
    // Before its begin time, the animation is neither running nor finished.
    if (elapsed < 0)
        return std::nullopt;
    const double cycle = d * (a.autoreverses ? 2 : 1);
    const double passes = a.repeatCount > 0 ? static_cast<double>(a.repeatCount) : 1.0;
    // An infinite repeatCount makes the total infinite, so the finished branch is never taken.
    const double total = std::isinf(passes) ? std::numeric_limits<double>::infinity() : cycle * passes;
    if (elapsed >= total) {
        if (finished)
            *finished = true;
        return std::nullopt;
    }
    const double c = std::fmod(elapsed, cycle);
    // For example, with d = 1, autoreverse and two passes, cycle = 2 and total = 4. At 1.5 s, c =
    // 1.5 lies in the reverse half, so t = 1 - 0.5 = 0.5; at 2.5 s, c = 0.5 and t = 0.5; at 4 s
    // the animation is finished.
    double t = c < d ? c / d : 1 - (c - d) / d;
    // The clamp keeps rounding from fmod inside 0...1 before the timing curve is applied.
    return timing(a.timingFunction, std::clamp(t, 0.0, 1.0));
}

AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double f)
{
    // Values of different kinds switch at the halfway point: below 0.5 gives from, and 0.5 or more
    // gives to. Numeric kinds are not clamped, so an f outside 0...1 extrapolates.
    if (from.index() != to.index())
        return f < 0.5 ? from : to;
    if (auto a = std::get_if<double>(&from))
        return mix(*a, std::get<double>(to), f);
    if (auto a = std::get_if<Point>(&from)) {
        const Point b = std::get<Point>(to);
        return Point { mix(a->x, b.x, f), mix(a->y, b.y, f) };
    }
    if (auto a = std::get_if<Size>(&from)) {
        const Size b = std::get<Size>(to);
        return Size { mix(a->width, b.width, f), mix(a->height, b.height, f) };
    }
    if (auto a = std::get_if<Rect>(&from)) {
        const Rect b = std::get<Rect>(to);
        return Rect { mix(a->origin.x, b.origin.x, f), mix(a->origin.y, b.origin.y, f),
            mix(a->size.width, b.size.width, f), mix(a->size.height, b.size.height, f) };
    }
    // blended clamps f to 0...1 and gives nothing for a non-finite f; in that case the start
    // colour is kept.
    if (auto a = std::get_if<Color>(&from))
        return a->blended(f, std::get<Color>(to)).value_or(*a);
    if (auto a = std::get_if<std::vector<Color>>(&from)) {
        const auto& b = std::get<std::vector<Color>>(to);
        if (a->size() != b.size())
            return f < 0.5 ? from : to;
        std::vector<Color> result;
        for (std::size_t i = 0; i < a->size(); ++i)
            result.push_back((*a)[i].blended(f, b[i]).value_or((*a)[i]));
        return result;
    }
    if (auto a = std::get_if<std::vector<double>>(&from)) {
        const auto& b = std::get<std::vector<double>>(to);
        if (a->size() != b.size())
            return f < 0.5 ? from : to;
        std::vector<double> result;
        for (std::size_t i = 0; i < a->size(); ++i)
            result.push_back(mix((*a)[i], b[i], f));
        return result;
    }
    // bool and monostate, and any other kind, switch discretely.
    return f < 0.5 ? from : to;
}

} // namespace platform
