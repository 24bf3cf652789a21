#pragma once

namespace engine {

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

}  // namespace engine
