#pragma once
#include "engine/actions/MoveBy.h"

namespace engine {

// Takes its distance from where the node stands when it begins.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void start(Node* target) override;

private:
    Vec2 m_end;
};

}  // namespace engine
