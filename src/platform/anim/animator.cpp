/*
 * Keeps tweens, timers and frame listeners in three lists and advances them from step(). Each
 * entry is shared with the Handle given to the caller, and it ends when its active flag goes
 * false. The loops that run callbacks work on copies, so a callback may add entries without
 * upsetting the iteration. Ended entries are erased only after the loop, by prune.
 */
#include "platform/anim/animator.hpp"

#include <algorithm>
#include <cmath>

namespace oxyra {

namespace {
// The index must mean the same property here and in prop() below, because the loops use one i for
// both. Index 5, alpha, is the default case.
float* field(Node& n, int i) {
    switch (i) {
        case 0:
            return &n.x;
        case 1:
            return &n.y;
        case 2:
            return &n.xScale;
        case 3:
            return &n.yScale;
        case 4:
            return &n.rotation;
        default:
            return &n.alpha;
    }
}
std::optional<float>& prop(TweenProps& p, int i) {
    switch (i) {
        case 0:
            return p.x;
        case 1:
            return p.y;
        case 2:
            return p.xScale;
        case 3:
            return p.yScale;
        case 4:
            return p.rotation;
        default:
            return p.alpha;
    }
}
constexpr int kProps = 6;

template <class T>
void prune(std::vector<std::shared_ptr<T>>& v) {
    std::erase_if(v, [](const std::shared_ptr<T>& e) { return !e->active; });
}
}  // namespace

// Only the target is stored now; stepTweens reads the start values once begin is reached. If two
// running tweens drive the same property, the one added later writes last and wins.
Handle Animator::to(const NodePtr& node, TweenProps target, TweenOptions opt) {
    auto t = std::make_shared<Tween>();
    t->node = node;
    t->target = target;
    t->begin = now_ + opt.delay;
    t->opt = std::move(opt);
    tweens_.push_back(t);
    return Handle(t);
}

// Swaps the roles: the node's current value becomes the target and the given value is written at
// once. With alpha 1 and a given alpha of 0, the node turns invisible now, stays so through any
// delay, then fades back to 1.
Handle Animator::from(const NodePtr& node, TweenProps fromProps, TweenOptions opt) {
    TweenProps target;
    for (int i = 0; i < kProps; ++i) {
        if (!prop(fromProps, i)) continue;
        prop(target, i) = *field(*node, i);
        *field(*node, i) = *prop(fromProps, i);
    }
    return to(node, target, std::move(opt));
}

Handle Animator::after(double ms, std::function<void()> fn) {
    return every(
        ms, [f = std::move(fn)](int) { f(); }, 1);
}

// A negative delay counts as 0. The step number stamped here is what lets stepTimers hold back a
// timer created by a callback of the same step.
Handle Animator::every(double ms, std::function<void(int)> fn, int iterations) {
    auto t = std::make_shared<Timer>();
    t->due = now_ + std::max(0.0, ms);
    t->interval = std::max(0.0, ms);
    t->iterations = iterations;
    t->createdInStep = stepCount_;
    t->fn = std::move(fn);
    timers_.push_back(t);
    return Handle(t);
}

Handle Animator::onFrame(std::function<void(const FrameEvent&)> fn) {
    auto f = std::make_shared<FrameListener>();
    f->fn = std::move(fn);
    frames_.push_back(f);
    return Handle(f);
}

// A time earlier than the last one leaves the clock where it is, giving a dt of 0. The count must
// go up before stepTimers, or timers created since the last step would be held back.
bool Animator::step(double now) {
    last_ = now_;
    now_ = std::max(now, now_);
    ++stepCount_;
    // Read before anything runs, so a tween that ends in this step still counts as movement and
    // its last frame is drawn.
    const bool moved = moving();
    const bool fired = stepTimers();
    stepTweens();
    const FrameEvent ev{now_, now_ - last_};
    // Copied after timers and tweens, so a listener they add is called in this same step. One
    // added by a listener waits for the next.
    const auto listeners = frames_;
    for (const auto& f : listeners)
        if (f->active) f->fn(ev);
    prune(frames_);
    return moved || fired;
}

bool Animator::moving() const {
    const auto active = [](const auto& e) { return e->active; };
    return std::any_of(tweens_.begin(), tweens_.end(), active) ||
           std::any_of(frames_.begin(), frames_.end(), active);
}

std::optional<double> Animator::nextTimerDue() const {
    std::optional<double> next;
    for (const auto& t : timers_)
        if (t->active && (!next || t->due < *next)) next = t->due;
    return next;
}

bool Animator::stepTimers() {
    // Fire in due order; timers added by callbacks wait for a later step.
    std::vector<std::shared_ptr<Timer>> due;
    for (const auto& t : timers_)
        if (t->active && t->createdInStep < stepCount_ && t->due <= now_) due.push_back(t);
    // The stable sort keeps timers with equal due times in the order they were created.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->due < b->due; });
    for (const auto& t : due) {
        if (!t->active) continue;  // cancelled by an earlier callback
        const int count = ++t->fired;
        // With iterations 0 this test never holds, so the timer runs until cancelled.
        if (t->iterations > 0 && count >= t->iterations) {
            t->active = false;
        } else {
            t->due += t->interval;
            if (t->due <= now_) {
                // At most once a step: after a stall the missed due times are
                // skipped, but the timer stays on the grid it started on.
                const double missed = t->interval > 0 ? std::floor((now_ - t->due) / t->interval) + 1 : 0;
                // With interval 100, due 100 and now 350, due first becomes 200, missed is 2 and
                // the next due time is 400. An interval of 0 has no grid, so the timer is due
                // again at the next step.
                t->due = t->interval > 0 ? t->due + missed * t->interval : now_;
            }
        }
        // Called last, when the count, flag and next due time are already settled, so the callback
        // can cancel the timer or query the animator.
        t->fn(count);
    }
    prune(timers_);
    return !due.empty();
}

// Returns false if the node is gone. Start must already hold a value for each property set in
// target. Moving x from 10 to 30 with an eased value of 0.5 writes 20; at full progress the target
// itself is written, free of rounding.
bool Animator::apply(Tween& t, float progress) {
    auto node = t.node.lock();
    if (!node) return false;
    const float e = ease(t.opt.easing, progress);
    for (int i = 0; i < kProps; ++i) {
        auto& to = prop(t.target, i);
        if (!to) continue;
        const float from = *prop(t.start, i);
        *field(*node, i) = progress >= 1.0f ? *to : from + (*to - from) * e;
    }
    return true;
}

void Animator::stepTweens() {
    // Completion callbacks may start tweens, which would invalidate iterators into tweens_. Those
    // new tweens get their first turn in the next step.
    const auto running = tweens_;
    for (const auto& t : running) {
        if (!t->active || now_ < t->begin) continue;
        if (!t->started) {
            auto node = t->node.lock();
            if (!node) {
                t->active = false;
                continue;
            }
            for (int i = 0; i < kProps; ++i)
                if (prop(t->target, i)) prop(t->start, i) = *field(*node, i);
            t->started = true;
        }
        // A time of 0 or less jumps straight to the end and avoids the division.
        const float progress =
            t->opt.time <= 0 ? 1.0f : static_cast<float>(std::min(1.0, (now_ - t->begin) / t->opt.time));
        if (!apply(*t, progress)) {
            t->active = false;
            continue;
        }
        if (progress >= 1.0f) {
            t->active = false;
            if (t->opt.onComplete) {
                // The callback may remove the node: it is freed after the callback.
                const auto keep = t->node.lock();
                // Moved into a local, so the callback and what it captured are released at the end
                // of this block, before keep lets go of the node.
                auto cb = std::move(t->opt.onComplete);
                cb();
            }
        }
    }
    prune(tweens_);
}

// Counts by flag, because ended entries can stay in the list until the next prune. Tweens still
// waiting out their delay are included.
std::size_t Animator::runningTweens() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->active; }));
}
std::size_t Animator::pendingTimers() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](auto& t) { return t->active; }));
}

}  // namespace oxyra
