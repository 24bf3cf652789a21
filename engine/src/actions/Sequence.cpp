#include "engine/actions/Sequence.h"

#include "actions/ActionSupport.h"

namespace engine {

namespace {

void applyTo(Action* a, double t) {
    if (auto* timed = dynamic_cast<TimedAction*>(a)) timed->applyProgress(static_cast<float>(t));
}

}  // namespace

Sequence* Sequence::create(std::initializer_list<Action*> actions) { return create(std::vector<Action*>(actions)); }

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    auto* a = new Sequence();
    a->m_actions = actions::holdAll(actions);
    a->m_duration = actions::combinedDuration(a->m_actions, true);
    return actions::autoreleased(a);
}

Sequence::~Sequence() = default;

void Sequence::start(Node* target) {
    TimedAction::start(target);
    m_current = 0;
    m_reached = 0;
    if (!m_actions.empty()) m_actions[0]->start(target);
}

void Sequence::step(float dt) {
    advance(dt);
    float remaining = dt;
    while (m_current < m_actions.size()) {
        Action* a = m_actions[m_current].get();
        a->step(remaining);
        if (!m_target) return;  // stopped from inside the step
        if (!a->isDone()) return;
        remaining = actions::leftover(a);
        a->stop();
        ++m_current;
        // The next one starts in this same frame with what is left of it,
        // so instant actions run on the frame they are reached.
        if (m_current < m_actions.size()) m_actions[m_current]->start(m_target);
    }
}

bool Sequence::isDone() const { return !m_firstStep && m_current >= m_actions.size(); }

void Sequence::applyProgress(float t) {
    if (m_actions.empty() || m_duration < 0 || !m_target) return;
    const size_t last = m_actions.size() - 1;
    // The part that t falls in, and the progress within it.
    size_t part = last;
    double local = 1;
    if (t < 1) {
        const double at = static_cast<double>(t) * m_duration;
        double begin = 0;
        for (part = 0; part < last; ++part) {
            const double d = m_actions[part]->getDuration();
            if (at < begin + d) break;
            begin += d;
        }
        const double d = m_actions[part]->getDuration();
        local = d > 0 ? (at - begin) / d : 1;
    } else {
        // At the end exactly 1; an overshoot goes to the last part.
        const double d = m_actions[last]->getDuration();
        if (d > 0) local = 1 + (static_cast<double>(t) - 1) * m_duration / d;
    }
    // Parts passed on the way forward end (instant ones run); parts passed
    // on the way back return to their start. A part starts the first time
    // it is reached, from where its predecessor ended.
    while (m_current < part) {
        applyTo(m_actions[m_current].get(), 1);
        if (!m_target) return;
        ++m_current;
        if (m_current > m_reached) {
            m_reached = m_current;
            m_actions[m_current]->start(m_target);
        }
    }
    while (m_current > part) {
        applyTo(m_actions[m_current].get(), 0);
        if (!m_target) return;
        --m_current;
    }
    applyTo(m_actions[part].get(), local);
}

void Sequence::stop() {
    actions::stopRunning(m_actions);
    TimedAction::stop();
}

}  // namespace engine
