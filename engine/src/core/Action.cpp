/*
 * Runs timed changes on scene nodes: an owner calls startWithTarget(), then step() each frame
 * until isDone(), then stop(). IntervalAction turns summed frame time into a progress value for
 * update(), where the simple actions change the node. Sequence, Spawn, Repeat and RepeatForever
 * drive inner actions through the same four calls, while the easings bend the progress and call
 * the inner update() directly. A step can lead to its own action being stopped, so the containers
 * check m_target again after it. They retain their inner actions and release them when destroyed.
 */
#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

namespace {
// Float frame times summed over many frames fall a hair short of round
// durations; an action counts as finished within this much of its end.
constexpr double kTimeSlack = 1e-5;

bool reached(double elapsed, double duration) { return elapsed + kTimeSlack >= duration; }

// Time an action ran past its end in its last step, handed on to what follows.
float leftover(const Action* a) {
    if (const auto* interval = dynamic_cast<const IntervalAction*>(a))
        return std::max(0.0f, interval->getElapsed() - interval->getDuration());
    return 0;
}

template <class T>
T* autoreleased(T* p) {
    p->autorelease();
    return p;
}

// Drops nulls, so the containers can loop without checking, and takes one reference per entry,
// which the container's destructor gives back.
std::vector<Action*> retainAll(const std::vector<Action*>& actions) {
    std::vector<Action*> out;
    for (Action* a : actions)
        if (a) {
            a->retain();
            out.push_back(a);
        }
    return out;
}

std::vector<Action*> cloneAll(const std::vector<Action*>& actions) {
    std::vector<Action*> out;
    for (const Action* a : actions) out.push_back(a->clone());
    return out;
}
}  // namespace

// --- Action

void Action::startWithTarget(Node* target) { m_target = target; }

void Action::stop() { m_target = nullptr; }

// --- IntervalAction

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
    m_clock = 0;
    m_firstStep = true;
}

// A negative dt adds nothing, so the clock never runs back. Containers call this too, because
// leftover() reads their own clock when they are nested.
double IntervalAction::advance(float dt) {
    m_firstStep = false;
    m_clock += std::max(0.0f, dt);
    m_elapsed = static_cast<float>(m_clock);
    return m_clock;
}

void IntervalAction::step(float dt) {
    const double elapsed = advance(dt);
    float t = 1;
    // Zero length goes straight to 1, which also avoids a division by zero. Within the slack t is
    // 1 as well, so the last update gets the full progress.
    if (m_duration > 0 && !reached(elapsed, m_duration)) t = static_cast<float>(elapsed / m_duration);
    update(t);
}

// m_firstStep guarantees one step even at zero length; otherwise an instant action would be
// finished before it did anything.
bool IntervalAction::isDone() const { return !m_firstStep && reached(m_clock, m_duration); }

// Clamps to zero, so the containers write m_duration directly when they need -1 as the mark for
// endless.
void IntervalAction::setDuration(float d) { m_duration = std::max(0.0f, d); }

// --- MoveBy / MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->setDuration(duration);
    a->m_delta = delta;
    return autoreleased(a);
}

void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // update() measures outside movement against m_previous, so it must begin at the real
    // position.
    m_start = m_previous = target->getPosition();
}

void MoveBy::update(float t) {
    if (!m_target) return;
    // Whatever moved the node since our last frame moves our path along.
    m_start += m_target->getPosition() - m_previous;
    // With a start of 0 and a delta of 100, t 0.5 puts x at 50. If something then pushes the node
    // to 60, the start becomes 10, and t 0.6 gives 70.
    const Vec2 p = m_start + m_delta * t;
    m_target->setPosition(p);
    m_previous = p;
}

Action* MoveBy::clone() const { return MoveBy::create(m_duration, m_delta); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->setDuration(duration);
    a->m_end = position;
    return autoreleased(a);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Worked out once per run. Run again from its end, the same action has a delta of zero.
    m_delta = m_end - target->getPosition();
}

Action* MoveTo::clone() const { return MoveTo::create(m_duration, m_end); }

// --- ScaleTo

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->setDuration(duration);
    a->m_endX = scaleX;
    a->m_endY = scaleY;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    m_target->setScale(m_startX + (m_endX - m_startX) * t, m_startY + (m_endY - m_startY) * t);
}

Action* ScaleTo::clone() const { return ScaleTo::create(m_duration, m_endX, m_endY); }

// --- JumpBy

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->setDuration(duration);
    a->m_delta = delta;
    a->m_height = height;
    a->m_jumps = std::max(1, jumps);
    return autoreleased(a);
}

void JumpBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_start = m_previous = target->getPosition();
}

void JumpBy::update(float t) {
    if (!m_target) return;
    // Each jump is a parabola 0 -> height -> 0 over its share of the time.
    const float phase = std::fmod(t * static_cast<float>(m_jumps), 1.0f);
    // phase * (1 - phase) peaks at a quarter, hence the 4. With 2 jumps and a height of 100, t
    // 0.25 gives phase 0.5 and lift 100, and t 0.5 lands again. From t 1 on the lift is 0, or an
    // eased overshoot would begin another jump.
    const float lift = (t >= 1) ? 0 : m_height * 4 * phase * (1 - phase);
    m_start += m_target->getPosition() - m_previous;
    const Vec2 p = m_start + Vec2(m_delta.x * t, m_delta.y * t + lift);
    m_target->setPosition(p);
    m_previous = p;
}

Action* JumpBy::clone() const { return JumpBy::create(m_duration, m_delta, m_height, m_jumps); }

// --- Blink

Blink* Blink::create(float duration, int times) {
    auto* a = new Blink();
    a->setDuration(duration);
    a->m_times = std::max(1, times);
    return autoreleased(a);
}

void Blink::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_originalVisible = target->isVisible();
}

void Blink::update(float t) {
    if (!m_target) return;
    if (t >= 1) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    // Each of the `times` slices: hidden for its first half, shown for the second.
    const float slice = 1.0f / static_cast<float>(m_times);
    // With 2 blinks a slice is 0.5: t 0.1 is hidden, 0.3 shown, and 0.6 is 0.1 into the second
    // slice and hidden again.
    m_target->setVisible(std::fmod(t, slice) > slice / 2);
}

void Blink::stop() {
    // Restores the node when a blink is cut short while hidden. This must come before the base
    // stop(), which clears m_target.
    if (m_target) m_target->setVisible(m_originalVisible);
    IntervalAction::stop();
}

Action* Blink::clone() const { return Blink::create(m_duration, m_times); }

// --- FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->setDuration(duration);
    a->m_to = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!m_target) return;
    const float v = static_cast<float>(m_from) + (static_cast<float>(m_to) - static_cast<float>(m_from)) * t;
    // An easing can push v out of range, and the cast to a byte would wrap: from 200 to 255, t 1.1
    // gives 260.5, clamped to 255.
    m_target->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))));
}

Action* FadeTo::clone() const { return FadeTo::create(m_duration, m_to); }

// --- Delay, CallFunc, RemoveSelf

Delay* Delay::create(float duration) {
    auto* a = new Delay();
    a->setDuration(duration);
    return autoreleased(a);
}

Action* Delay::clone() const { return Delay::create(m_duration); }

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->m_fn = std::move(fn);
    return autoreleased(a);
}

void CallFunc::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_called = false;  // once per run: a repeat runs it again
}

void CallFunc::update(float) {
    if (m_called || !m_fn) return;
    // Set before the call, so a function that leads back here does not run twice.
    m_called = true;
    // Kept alive by whoever runs us; the function may remove our target.
    std::function<void()> fn = m_fn;
    fn();
}

Action* CallFunc::clone() const { return CallFunc::create(m_fn); }

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }

void RemoveSelf::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_done = false;
}

void RemoveSelf::update(float) {
    if (m_done || !m_target) return;
    m_done = true;
    m_target->removeFromParent(true);
}

Action* RemoveSelf::clone() const { return RemoveSelf::create(); }

// --- Sequence

Sequence* Sequence::create(std::initializer_list<Action*> actions) { return create(std::vector<Action*>(actions)); }

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    auto* a = new Sequence();
    a->m_actions = retainAll(actions);
    float total = 0;
    for (Action* inner : a->m_actions) {
        if (inner->getDuration() < 0) {
            total = -1;
            break;
        }
        total += inner->getDuration();
    }
    a->m_duration = total;  // negative: contains an endless action
    return autoreleased(a);
}

Sequence::~Sequence() {
    for (Action* a : m_actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_current = 0;
    // Only the first part starts here. Later ones start on their turn, so that a MoveTo, for
    // example, measures from where the part before it left the node.
    if (!m_actions.empty()) m_actions[0]->startWithTarget(target);
}

void Sequence::step(float dt) {
    advance(dt);
    float remaining = dt;
    while (m_current < m_actions.size()) {
        Action* a = m_actions[m_current];
        a->step(remaining);
        if (!m_target) return;  // stopped from inside the step
        if (!a->isDone()) return;
        // Parts of 0.1 and 0.3 with a dt of 0.25: the first leaves 0.15, which the second gets in
        // this frame.
        remaining = leftover(a);
        a->stop();
        ++m_current;
        // The next one starts in this same frame with what is left of it,
        // so instant actions run on the frame they are reached.
        if (m_current < m_actions.size()) m_actions[m_current]->startWithTarget(m_target);
    }
}

// Goes by the parts, not the clock, because a duration of -1 would count as reached at once. An
// empty sequence is done after one step.
bool Sequence::isDone() const { return !m_firstStep && m_current >= m_actions.size(); }

void Sequence::stop() {
    if (m_current < m_actions.size() && m_actions[m_current]->getTarget()) m_actions[m_current]->stop();
    IntervalAction::stop();
}

Action* Sequence::clone() const {
    std::vector<Action*> copies = cloneAll(m_actions);
    return Sequence::create(copies);
}

// --- Spawn

Spawn* Spawn::create(std::initializer_list<Action*> actions) { return create(std::vector<Action*>(actions)); }

Spawn* Spawn::create(const std::vector<Action*>& actions) {
    auto* a = new Spawn();
    a->m_actions = retainAll(actions);
    float longest = 0;
    for (Action* inner : a->m_actions) {
        if (inner->getDuration() < 0) {
            longest = -1;
            break;
        }
        longest = std::max(longest, inner->getDuration());
    }
    a->m_duration = longest;
    return autoreleased(a);
}

Spawn::~Spawn() {
    for (Action* a : m_actions) a->release();
}

void Spawn::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    for (Action* a : m_actions) a->startWithTarget(target);
}

void Spawn::step(float dt) {
    advance(dt);
    for (Action* a : m_actions) {
        if (!a->getTarget()) continue;  // finished earlier
        a->step(dt);
        if (!m_target) return;
        // Stopping clears the target, which marks the part as finished for the next step() and for
        // isDone().
        if (a->isDone()) a->stop();
    }
}

bool Spawn::isDone() const {
    if (m_firstStep) return false;
    for (Action* a : m_actions)
        if (a->getTarget() && !a->isDone()) return false;
    return true;
}

void Spawn::stop() {
    for (Action* a : m_actions)
        if (a->getTarget()) a->stop();
    IntervalAction::stop();
}

Action* Spawn::clone() const {
    std::vector<Action*> copies = cloneAll(m_actions);
    return Spawn::create(copies);
}

// --- Repeat

Repeat* Repeat::create(Action* action, int times) {
    auto* a = new Repeat();
    if (action) action->retain();
    a->m_inner = action;
    a->m_times = std::max(0, times);
    const float once = action ? action->getDuration() : 0;
    // 0.5 run 3 times gives 1.5. With zero times the inner action is never started, and the repeat
    // is done after its first step.
    a->m_duration = once < 0 ? -1 : once * static_cast<float>(a->m_times);
    return autoreleased(a);
}

Repeat::~Repeat() {
    if (m_inner) m_inner->release();
}

void Repeat::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    m_done = 0;
    if (m_inner && m_times > 0) m_inner->startWithTarget(target);
}

void Repeat::step(float dt) {
    advance(dt);
    if (!m_inner) {
        m_done = m_times;
        return;
    }
    float remaining = dt;
    while (m_done < m_times) {
        m_inner->step(remaining);
        if (!m_target) return;
        if (!m_inner->isDone()) return;
        // An inner 0.2 with a dt of 0.5 ends two rounds here and gives the third 0.1. Instant
        // inner actions run all their rounds in one frame.
        remaining = leftover(m_inner);
        m_inner->stop();
        ++m_done;
        if (m_done < m_times) m_inner->startWithTarget(m_target);
    }
}

bool Repeat::isDone() const { return !m_firstStep && m_done >= m_times; }

void Repeat::stop() {
    if (m_inner && m_inner->getTarget()) m_inner->stop();
    IntervalAction::stop();
}

Action* Repeat::clone() const { return Repeat::create(m_inner ? m_inner->clone() : nullptr, m_times); }

// --- RepeatForever

RepeatForever* RepeatForever::create(Action* action) {
    auto* a = new RepeatForever();
    if (action) action->retain();
    a->m_inner = action;
    return autoreleased(a);
}

RepeatForever::~RepeatForever() {
    if (m_inner) m_inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (m_inner) m_inner->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!m_inner) return;
    float remaining = dt;
    // An inner action that takes no time runs once a frame, not for ever.
    const bool instant = m_inner->getDuration() <= 0;
    for (;;) {
        m_inner->step(remaining);
        if (!m_target) return;
        if (!m_inner->isDone()) return;
        remaining = leftover(m_inner);
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        if (instant) return;
    }
}

void RepeatForever::stop() {
    if (m_inner && m_inner->getTarget()) m_inner->stop();
    Action::stop();
}

Action* RepeatForever::clone() const { return RepeatForever::create(m_inner ? m_inner->clone() : nullptr); }

// --- easings

EaseAction::~EaseAction() {
    if (m_inner) m_inner->release();
}

void EaseAction::setInner(IntervalAction* inner) {
    // Retain before release: handing in the action already held could otherwise destroy it in
    // between. Its duration is copied below, so a later change to it is not followed.
    if (inner) inner->retain();
    if (m_inner) m_inner->release();
    m_inner = inner;
    setDuration(inner ? inner->getDuration() : 0);
}

void EaseAction::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    if (m_inner) m_inner->startWithTarget(target);
}

void EaseAction::stop() {
    if (m_inner && m_inner->getTarget()) m_inner->stop();
    IntervalAction::stop();
}

void EaseAction::update(float t) {
    // The inner action is started and stopped but never stepped, so its own clock stays at zero
    // and the ease alone decides when both end.
    if (m_inner) m_inner->update(ease(t));
}

EaseOut* EaseOut::create(IntervalAction* action, float rate) {
    auto* a = new EaseOut();
    a->setInner(action);
    a->m_rate = rate;
    return autoreleased(a);
}

float EaseOut::ease(float t) const {
    // Answered here because a fractional power of a negative number is not a number. Above 0, a
    // rate of 2 turns t 0.25 into 0.5: fast at first, slow at the end.
    if (t <= 0) return 0;
    return std::pow(t, 1.0f / m_rate);
}

Action* EaseOut::clone() const {
    return EaseOut::create(m_inner ? static_cast<IntervalAction*>(m_inner->clone()) : nullptr, m_rate);
}

EaseBackOut* EaseBackOut::create(IntervalAction* action) {
    auto* a = new EaseBackOut();
    a->setInner(action);
    return autoreleased(a);
}

float EaseBackOut::ease(float t) const {
    const float overshoot = 1.70158f;
    t -= 1;
    // Starts at 0 and ends at 1 but passes 1 on the way: t 0.5 gives about 1.088, which the inner
    // update() has to cope with.
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}

Action* EaseBackOut::clone() const {
    return EaseBackOut::create(m_inner ? static_cast<IntervalAction*>(m_inner->clone()) : nullptr);
}

EaseBounceOut* EaseBounceOut::create(IntervalAction* action) {
    auto* a = new EaseBounceOut();
    a->setInner(action);
    return autoreleased(a);
}

float EaseBounceOut::ease(float t) const {
    // Four arcs of one parabola, each lower than the one before.
    if (t >= 1) return 1;
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        // The arcs meet at 1: at t 1 / 2.75 the first gives 1, and this one gives 0.25 + 0.75. At
        // t 0.5 the result is about 0.766.
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

Action* EaseBounceOut::clone() const {
    return EaseBounceOut::create(m_inner ? static_cast<IntervalAction*>(m_inner->clone()) : nullptr);
}

}  // namespace engine
