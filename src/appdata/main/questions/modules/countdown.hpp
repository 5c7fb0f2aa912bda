#pragma once
// The countdown, "appdata.main.questions.modules.countdown": a blue bar
// labelled "Time" that shrinks away over a number of seconds and then
// dispatches events::timeUp. Its owner puts the group into its view and
// drives it; what time-up means is the owner's business.
//
//   state    | call / event        | result
//   ---------+---------------------+-------------------------------------------
//   running  | run completes       | expired: bar hidden (the label stays), timeUp
//   running  | pause()             | stopped: bar frozen at its width, no event
//   any      | reset()             | running: full bar, a whole new run
//   any      | destroy()           | gone: nothing may be called afterwards
//
// Stopping a run never dispatches timeUp. The run's tween belongs to the
// owner's lifetime, so it also stops when the owning scene goes.
#include <memory>

#include "appdata/app_context.hpp"
#include "platform/scene/lifetime.hpp"

namespace oxyra::appdata::countdown {

class Countdown : public Group {
public:
    Countdown(AppContext& ctx, Lifetime& owner, float cx, float cy, double seconds);

    void pause();
    void reset();
    void destroy();
    void hideText();

    [[nodiscard]] bool running() const { return run_.active(); }
    [[nodiscard]] const std::shared_ptr<Rect>& bar() const { return bar_; }
    [[nodiscard]] const std::shared_ptr<Text>& label() const { return label_; }

private:
    void start();

    AppContext& ctx_;
    Lifetime& owner_;
    float x_, y_;
    double seconds_;
    std::shared_ptr<Rect> bar_;
    std::shared_ptr<Text> label_;
    ScopedHandle run_;
};

/// Makes the countdown centred on (x, y), puts it into `parent` and starts it.
std::shared_ptr<Countdown> create(AppContext& ctx, Lifetime& owner, Group& parent, float x, float y,
                                  double seconds);

}  // namespace oxyra::appdata::countdown
