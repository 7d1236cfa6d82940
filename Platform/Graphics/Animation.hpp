#pragma once

#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class Layer;

// A value a layer property can take in an animation. monostate means "not set".
using AnimatableValue
    = std::variant<std::monostate, double, Point, Size, Rect, Color, std::vector<Color>, std::vector<double>, bool>;

// Where animation time comes from: seconds on a steady clock. Tests install a manual clock.
class AnimationClock {
public:
    virtual ~AnimationClock() = default;
    virtual double now() const = 0;

    // The clock every layer animates by (a steady clock unless replaced).
    static std::shared_ptr<AnimationClock> shared();
    static void setShared(std::shared_ptr<AnimationClock> clock);
};

// A clock that moves only when told to.
class ManualAnimationClock : public AnimationClock {
public:
    double now() const override { return m_now; }
    void setNow(double seconds) { m_now = seconds; }
    void advance(double seconds) { m_now += seconds; }

private:
    double m_now = 0;
};

enum class TimingFunction { linear, easeIn, easeOut, easeInEaseOut, default_ };

// The base of animations added to layers: timing, repetition and completion.
class Animation {
public:
    virtual ~Animation() = default;
    virtual std::shared_ptr<Animation> clone() const = 0;

    // Seconds of one pass; 0 means the current transaction's duration (0.25 s by default).
    double duration = 0;
    // Number of passes (autoreversed passes count once); 0 means one; infinity repeats for ever.
    float repeatCount = 0;
    bool autoreverses = false;
    // Removed from the layer once finished (its value then stops showing).
    bool removedOnCompletion = true;
    // Absolute start on the animation clock; 0 means when added.
    double beginTime = 0;
    TimingFunction timingFunction = TimingFunction::linear;
    // Called once when the animation ends (true) or is removed before its end (false).
    std::function<void(bool finished)> completion;
};

// Animates one key path from a value to a value. An unset `fromValue` starts at the value shown
// when added, an unset `toValue` ends at the layer's model value. An unset key path takes the key
// the animation is added under.
class BasicAnimation : public Animation {
public:
    static std::shared_ptr<BasicAnimation> make(std::string keyPath = {});
    std::shared_ptr<Animation> clone() const override { return std::make_shared<BasicAnimation>(*this); }

    std::string keyPath;
    AnimatableValue fromValue;
    AnimatableValue toValue;
};

// The implicit transaction: whether property changes animate and for how long. Thread-local;
// begin/commit nest.
class Transaction {
public:
    static void begin();
    static void commit();
    static bool disableActions();
    static void setDisableActions(bool disable);
    static double animationDuration();
    static void setAnimationDuration(double seconds);

    // Begins on construction and commits on destruction.
    class Scope {
    public:
        Scope() { begin(); }
        ~Scope() { commit(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

// Keeps the layers that have animations, so a host can tick them: drop finished animations and
// call their completions, and know whether to draw another frame.
class AnimationEngine {
public:
    static AnimationEngine& shared();

    // Removes finished animations of every tracked layer and runs their completions. Main thread.
    void tick();
    // Whether any tracked layer still has an animation running.
    bool hasRunningAnimations();

    void track(const std::shared_ptr<Layer>& layer);

private:
    std::vector<std::weak_ptr<Layer>> m_layers;
};

// Progress of an animation at `now`: a fraction 0...1 with timing applied, or nothing when not
// running (not started or finished). `finished` tells whether it is past its end.
std::optional<double> animationProgress(const Animation& animation, double begin, double now, bool* finished);

// Interpolation between two values of the same kind; discrete (switching halfway) otherwise.
AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double fraction);

} // namespace platform
