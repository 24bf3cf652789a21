#pragma once

namespace engine {

// Intrusive reference count. A new object starts with one reference owned by
// its creator; create() functions hand it to the autorelease pool, so the
// object lives until the end of the frame unless someone retains it.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    void retain();
    // Destroys the object when the last reference goes.
    void release();
    // Releases once when the pool is next drained (end of frame).
    Object* autorelease();

private:
    int m_references = 1;
};

// Creates T with new, runs init(args...) and autoreleases it; deletes it and
// returns null when init() returns false.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* p = new T();
    if (p->init(static_cast<Args&&>(args)...)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

}  // namespace engine
