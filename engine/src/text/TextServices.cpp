#include "text/TextServices.h"

#include "engine/EngineContext.h"

namespace engine {
namespace text {

FontCache& fonts() { return EngineContext::current().fonts(); }
LineBreakFinder& lineBreaks() { return EngineContext::current().lineBreaks(); }

}  // namespace text
}  // namespace engine
