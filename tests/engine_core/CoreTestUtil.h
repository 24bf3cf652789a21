#pragma once
// Small helpers shared by the core tests: a running scene to hang nodes on
// and exact frame steps.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace coretest {

// Counts destructions and records draws into a shared trace.
class ProbeNode : public engine::Node {
public:
    static ProbeNode* make(const std::string& name, std::vector<std::string>* trace = nullptr, int* destroyed = nullptr) {
        auto* n = new ProbeNode();
        n->setName(name);
        n->m_trace = trace;
        n->m_destroyed = destroyed;
        n->autorelease();
        return n;
    }
    ~ProbeNode() override {
        if (m_destroyed) ++*m_destroyed;
    }
    void draw(engine::Renderer&, const engine::Transform&) override {
        if (m_trace) m_trace->push_back(getName());
    }
    const char* getTypeName() const override { return "ProbeNode"; }

private:
    std::vector<std::string>* m_trace = nullptr;
    int* m_destroyed = nullptr;
};

inline engine::Scene* runEmptyScene() {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->startWith(scene);
    return scene;
}

inline void step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->runFrame(dt);
}

}  // namespace coretest
