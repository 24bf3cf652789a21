/*
 * Makes listeners as shared_ptr, the form in which TouchDispatcher registers them.
 */
#include "engine/input/TouchListener.h"

namespace engine {

std::shared_ptr<TouchListener> TouchListener::create() { return std::make_shared<TouchListener>(); }

}  // namespace engine
