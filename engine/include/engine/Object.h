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
    int referenceCount() const { return m_references; }

private:
    int m_references = 1;
};

// The pool of the current engine context, drained by the director at the
// end of every frame, by the context as it goes, and by tests through drain().
class AutoreleasePool {
public:
    static void add(Object* object);
    static void drain();
};

// Retaining smart pointer for objects kept across frames outside the node tree.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : m_p(p) { if (m_p) m_p->retain(); }  // NOLINT: implicit on purpose
    Ref(const Ref& o) : Ref(o.m_p) {}
    Ref(Ref&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~Ref() { if (m_p) m_p->release(); }
    Ref& operator=(Ref o) noexcept { T* t = m_p; m_p = o.m_p; o.m_p = t; return *this; }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() { Ref().swap(*this); }
    void swap(Ref& o) noexcept { T* t = m_p; m_p = o.m_p; o.m_p = t; }

private:
    T* m_p = nullptr;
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
