#pragma once
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"

namespace engine {

class Node;
class Animation;

// An action changes its target over time. Actions are stepped by the
// director's action manager once per frame with the frame's delta time; an
// action that finishes inside a frame carries the leftover time to the next
// action of a sequence, so timings add up exactly.
class Action : public Object {
public:
    // Called once when the action starts on target.
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop();
    Node* getTarget() const { return m_target; }
    // Total duration in seconds; negative for actions that never end.
    virtual float getDuration() const { return 0; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    // A fresh copy with the same parameters, not started.
    virtual Action* clone() const = 0;

protected:
    Node* m_target = nullptr;
    int m_tag = -1;
};

// An action over a fixed duration; update(t) receives progress 0..1.
class IntervalAction : public Action {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getDuration() const override { return m_duration; }
    float getElapsed() const { return m_elapsed; }
    // Progress in [0, 1]; easings pass values outside that range.
    virtual void update(float t) = 0;

protected:
    void setDuration(float d);
    // Adds dt to the clock (kept in double so that long runs of float frame
    // times still meet their deadlines) and returns the new elapsed time.
    double advance(float dt);
    float m_duration = 0;
    float m_elapsed = 0;
    double m_clock = 0;
    bool m_firstStep = true;
};

// Moves compose: each frame a move adds its own displacement to wherever the
// node stands, so two moves running together add up.
class MoveBy : public IntervalAction {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

protected:
    Vec2 m_delta, m_start, m_previous;
};

// Takes its distance from where the node stands when it begins.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    Action* clone() const override;

private:
    Vec2 m_end;
};

class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

private:
    float m_startX = 1, m_startY = 1, m_endX = 1, m_endY = 1;
};

// Jumps `jumps` times by parabolic arcs of `height` while moving by delta.
class JumpBy : public IntervalAction {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

private:
    Vec2 m_delta, m_start, m_previous;
    float m_height = 0;
    int m_jumps = 1;
};

// Toggles visibility `times` times over the duration; restores the original
// visibility when it ends.
class Blink : public IntervalAction {
public:
    static Blink* create(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;

private:
    int m_times = 1;
    bool m_originalVisible = true;
};

class FadeTo : public IntervalAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

private:
    uint8_t m_from = 255, m_to = 255;
};

class Delay : public IntervalAction {
public:
    static Delay* create(float duration);
    void update(float) override {}
    Action* clone() const override;
};

// Runs a function once (an instant action).
class CallFunc : public IntervalAction {
public:
    static CallFunc* create(std::function<void()> fn);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

private:
    std::function<void()> m_fn;
    bool m_called = false;
};

// Removes the target from its parent (with clean-up) when it runs.
class RemoveSelf : public IntervalAction {
public:
    static RemoveSelf* create();
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

private:
    bool m_done = false;
};

// Runs actions one after another. The list is retained.
class Sequence : public IntervalAction {
public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float) override {}
    void stop() override;
    Action* clone() const override;

private:
    std::vector<Action*> m_actions;
    size_t m_current = 0;
};

// Runs actions together; done when the longest is done.
class Spawn : public IntervalAction {
public:
    static Spawn* create(std::initializer_list<Action*> actions);
    static Spawn* create(const std::vector<Action*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float) override {}
    void stop() override;
    Action* clone() const override;

private:
    std::vector<Action*> m_actions;
};

class Repeat : public IntervalAction {
public:
    static Repeat* create(Action* action, int times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float) override {}
    void stop() override;
    Action* clone() const override;

private:
    Action* m_inner = nullptr;
    int m_times = 1;
    int m_done = 0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    float getDuration() const override { return -1; }
    void stop() override;
    Action* clone() const override;

private:
    Action* m_inner = nullptr;
};

// Shows the frames of an animation on a Sprite target, one after the other.
class Animate : public IntervalAction {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;
    Animation* getAnimation() const { return m_animation; }

private:
    Animation* m_animation = nullptr;
    Object* m_originalFrame = nullptr;  // SpriteFrame, retained
    int m_shown = -1;
};

// Easings wrap an interval action and remap its progress.
class EaseAction : public IntervalAction {
public:
    ~EaseAction() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    virtual float ease(float t) const = 0;

protected:
    void setInner(IntervalAction* inner);
    IntervalAction* m_inner = nullptr;
};

// t^(1/rate): fast start, slow end.
class EaseOut : public EaseAction {
public:
    static EaseOut* create(IntervalAction* action, float rate);
    float ease(float t) const override;
    Action* clone() const override;

private:
    float m_rate = 2;
};

// Overshoots past the end and settles back.
class EaseBackOut : public EaseAction {
public:
    static EaseBackOut* create(IntervalAction* action);
    float ease(float t) const override;
    Action* clone() const override;
};

// Lands with decreasing bounces.
class EaseBounceOut : public EaseAction {
public:
    static EaseBounceOut* create(IntervalAction* action);
    float ease(float t) const override;
    Action* clone() const override;
};

}  // namespace engine
