#pragma once
#include "engine/scene/Node.h"

namespace engine {
class Label;
}

// The score: a number that starts at 0 and pops each time it counts up.
class CounterObject : public engine::Node {
public:
    static CounterObject* create();
    void setup();
    void countup();
    virtual int getCount() const { return count; }
    const char* getTypeName() const override { return "CounterObject"; }

private:
    int count = 0;
    engine::Label* label = nullptr;
};
