#pragma once
#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Texture;

// An image cut in nine: corners keep their size, edges and middle stretch to
// any content size. Default insets: a third of the image on each side.
// Mirroring flips the whole node about its anchor (as a negative scale
// would), so a mirrored slice anchored at its left edge reaches to the left.
class NineSliceSprite : public Node {
public:
    static NineSliceSprite* create(const std::string& fileName);
    ~NineSliceSprite() override;
    // Insets in texture pixels: left, top, right, bottom.
    void setInsets(float left, float top, float right, float bottom);
    void setMirroredX(bool f) {
        m_mirrorX = f;
        noteChange();
    }
    void setMirroredY(bool f) {
        m_mirrorY = f;
        noteChange();
    }
    bool isMirroredX() const { return m_mirrorX; }
    const std::shared_ptr<Texture>& getTexture() const { return m_texture; }
    void setTexture(std::shared_ptr<Texture> texture, const std::string& imageName);
    // The image's own size in scene units.
    Size getImageSize() const;

    // Applies the mirroring to the node and its subtree.
    void visit(Renderer& renderer, const Transform& parentToWorld) override;
    void draw(Renderer& renderer, const Transform& nodeToWorld) override;
    const char* getTypeName() const override { return "NineSliceSprite"; }
    std::string getImageName() const override { return m_imageName; }

    NineSliceSprite();

private:
    std::shared_ptr<Texture> m_texture;
    float m_insets[4] = {-1, -1, -1, -1};
    bool m_mirrorX = false, m_mirrorY = false;
    bool m_mirrorInDraw = false;  // set by visit: draw() lays out the mirror itself
    std::string m_imageName;
};

}  // namespace engine
