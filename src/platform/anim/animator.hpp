#pragma once
// Tweens, timers and per-frame listeners, all on one clock (milliseconds of the
// app clock, given to step()).
//
// Tick rules:
// - step() fires due timers, then steps tweens, then calls frame listeners.
// - A timer runs from when it is started. One created during a step fires on a
//   later step at the earliest, even with a delay of 0.
// - A repeating timer keeps its phase (each due time adds the interval) and
//   fires at most once per step; a one-shot timer is marked done before its
//   callback runs, so cancelling it from inside is harmless.
// - A tween reads its start values when its delay is over; at its end it sets
//   the exact end values, then calls its completion callback. A tween whose node
//   is gone stops quietly, without its callback.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/anim/easing.hpp"
#include "platform/core/handle.hpp"
#include "platform/display/node.hpp"

namespace oxyra {

/// The properties a tween animates; unset ones are left alone.
struct TweenProps {
    std::optional<float> x = {}, y = {}, xScale = {}, yScale = {}, rotation = {}, alpha = {};
};

struct TweenOptions {
    double time = 500;  ///< ms
    double delay = 0;   ///< ms before the tween starts
    Easing easing = Easing::Linear;
    std::function<void()> onComplete = {};
};

struct FrameEvent {
    double time = 0;  ///< ms on the app clock
    double dt = 0;    ///< ms since the previous frame
};

class Animator {
public:
    Animator() = default;
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    /// Animates the node from its values (when the delay ends) to `to`.
    [[nodiscard]] Handle to(const NodePtr& node, TweenProps to, TweenOptions opt = {});
    /// Sets the node to `from` now and animates back to its current values.
    [[nodiscard]] Handle from(const NodePtr& node, TweenProps from, TweenOptions opt = {});

    /// Calls fn once, `ms` from now.
    [[nodiscard]] Handle after(double ms, std::function<void()> fn);
    /// Calls fn every `ms`; `iterations` 0 means until cancelled. fn gets the
    /// count of this firing, from 1.
    [[nodiscard]] Handle every(double ms, std::function<void(int)> fn, int iterations = 0);
    /// Calls fn once every frame until cancelled.
    [[nodiscard]] Handle onFrame(std::function<void(const FrameEvent&)> fn);

    /// Advances to `now` (ms). Times never go backwards. True when anything
    /// ran: a timer fired, a tween stepped or a frame listener was called.
    bool step(double now);
    /// True while something moves on its own: a tween (waiting or running)
    /// or a frame listener. Then every frame must be drawn.
    [[nodiscard]] bool moving() const;
    /// When the next timer is due (ms on the app clock), if one is pending.
    [[nodiscard]] std::optional<double> nextTimerDue() const;
    [[nodiscard]] double now() const { return now_; }

    [[nodiscard]] std::size_t runningTweens() const;
    [[nodiscard]] std::size_t pendingTimers() const;

private:
    struct Tween : detail::Entry {
        std::weak_ptr<Node> node;
        TweenProps target, start;
        double begin = 0;
        TweenOptions opt;
        bool started = false;
    };
    struct Timer : detail::Entry {
        double due = 0, interval = 0;
        int iterations = 0, fired = 0;
        std::uint64_t createdInStep = 0;
        std::function<void(int)> fn;
    };
    struct FrameListener : detail::Entry {
        std::function<void(const FrameEvent&)> fn;
    };
    bool stepTimers();
    void stepTweens();
    static bool apply(Tween& t, float progress);

    double now_ = 0, last_ = 0;
    std::uint64_t stepCount_ = 0;
    std::vector<std::shared_ptr<Tween>> tweens_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::shared_ptr<FrameListener>> frames_;
};

}  // namespace oxyra
