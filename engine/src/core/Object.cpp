/*
 * Reference counting for heap objects: the release() that brings the count to zero deletes the
 * object, and autorelease() leaves one release() to the pool's next drain.
 */
#include "engine/core/Object.h"

#include "engine/core/AutoreleasePool.h"

#include <cassert>


namespace engine {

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

}  // namespace engine
