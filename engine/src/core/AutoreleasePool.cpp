#include "engine/core/AutoreleasePool.h"

#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/Object.h"

namespace engine {

namespace {
// Main thread only, like everything that touches reference counts.
std::vector<Object*>& pool() { return EngineContext::current().autoreleased(); }
}  // namespace

void AutoreleasePool::add(Object* object) {
    if (object) pool().push_back(object);
}

void AutoreleasePool::drain() {
    // Destructors may autorelease new objects; those are drained as well, so
    // an empty pool is what holds afterwards.
    while (!pool().empty()) {
        std::vector<Object*> batch;
        batch.swap(pool());
        for (Object* o : batch) o->release();
    }
}

}  // namespace engine
