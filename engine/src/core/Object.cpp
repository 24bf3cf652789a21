#include "engine/Object.h"

#include <cassert>
#include <vector>

#include "engine/EngineContext.h"

namespace engine {

namespace {
// Main thread only, like everything that touches reference counts.
std::vector<Object*>& pool() { return EngineContext::current().autoreleased(); }
}  // namespace

Object::~Object() = default;

void Object::retain() {
    assert(m_references > 0);
    ++m_references;
}

void Object::release() {
    assert(m_references > 0);
    if (--m_references == 0) delete this;
}

Object* Object::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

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
