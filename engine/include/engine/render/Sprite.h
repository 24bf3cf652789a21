#pragma once
#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture;

// An image, anchor (0.5, 0.5). Content size is the texture rectangle's size
// in scene units (pixels / content scale factor).
class Sprite : public Node {
public:
    // From an image file through the texture cache; a missing file gives an
    // empty sprite (nothing drawn, size 0) so the game goes on.
    static Sprite* create(const std::string& fileName);
    // From a frame of the sprite-frame cache; a missing frame gives an empty sprite.
    static Sprite* createFromFrame(const std::string& frameName);
    static Sprite* createFromTexture(std::shared_ptr<Texture> texture);
    // Empty: no texture, size 0.
    static Sprite* create();
    ~Sprite() override;

    // The whole texture, without a frame.
    void setTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& getTexture() const { return m_texture; }
    // In texture pixels, origin top-left; sets the content size.
    void setImageRect(const Rect& rectInPixels);
    const Rect& getImageRect() const { return m_rect; }
    // A frame and its texture; null empties the sprite.
    void setFrame(std::shared_ptr<SpriteFrame> frame);
    const std::shared_ptr<SpriteFrame>& getFrame() const { return m_frame; }

    // Mirror the image only (children and anchor unaffected).
    void setMirroredX(bool f) {
        m_mirrorX = f;
        noteChange();
    }
    void setMirroredY(bool f) {
        m_mirrorY = f;
        noteChange();
    }
    bool isMirroredX() const { return m_mirrorX; }

    void draw(Renderer& renderer, const Transform& nodeToWorld) override;
    const char* getTypeName() const override { return "Sprite"; }
    std::string getImageName() const override { return m_imageName; }
    void setImageName(const std::string& n) { m_imageName = n; }

    Sprite();

private:
    std::shared_ptr<Texture> m_texture;
    std::shared_ptr<SpriteFrame> m_frame;
    Rect m_rect;
    bool m_rotated = false;
    bool m_mirrorX = false, m_mirrorY = false;
    std::string m_imageName;
};

}  // namespace engine
