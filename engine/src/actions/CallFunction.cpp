#include "engine/actions/CallFunction.h"

#include "actions/ActionSupport.h"

namespace engine {

CallFunction* CallFunction::create(std::function<void()> fn) {
    auto* a = new CallFunction();
    a->m_fn = std::move(fn);
    return actions::autoreleased(a);
}

void CallFunction::start(Node* target) {
    TimedAction::start(target);
    m_called = false;  // once per run: a repeat runs it again
}

void CallFunction::applyProgress(float) {
    if (m_called || !m_fn) return;
    m_called = true;
    // Kept alive by whoever runs us; the function may remove our target.
    std::function<void()> fn = m_fn;
    fn();
}

}  // namespace engine
