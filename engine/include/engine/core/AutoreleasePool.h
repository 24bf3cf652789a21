#pragma once

namespace engine {

class Object;

// The pool of the current engine context, drained by the director at the
// end of every frame, by the context as it goes, and by tests through drain().
class AutoreleasePool {
public:
    static void add(Object* object);
    static void drain();
};

}  // namespace engine
