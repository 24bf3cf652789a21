/*
 * Sizes a scene to the director's scene size when it is initialised.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    setSize(Director::getInstance()->getSceneSize());
    return true;
}

}  // namespace engine
