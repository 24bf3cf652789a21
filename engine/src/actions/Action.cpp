/*
 * An action holds its target from start to stop, and a null target means it is not running.
 */
#include "engine/actions/Action.h"

namespace engine {

void Action::start(Node* target) { m_target = target; }

void Action::stop() { m_target = nullptr; }

}  // namespace engine
