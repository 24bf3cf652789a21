#pragma once
#include <string>

#include "engine/Node.h"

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
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithTexture(Texture* texture);
    // Empty: no texture, size 0.
    static Sprite* create();
    ~Sprite() override;

    void setTexture(Texture* texture);
    Texture* getTexture() const { return m_texture; }
    // In texture pixels, origin top-left; sets the content size.
    void setTextureRect(const Rect& rectInPixels);
    const Rect& getTextureRect() const { return m_rect; }
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return m_frame; }

    // Mirror the image only (children and anchor unaffected).
    void setFlippedX(bool f) { m_flipX = f; }
    void setFlippedY(bool f) { m_flipY = f; }
    bool isFlippedX() const { return m_flipX; }
    bool isFlippedY() const { return m_flipY; }

    void draw(Renderer& renderer, const Transform& nodeToWorld) override;
    const char* getTypeName() const override { return "Sprite"; }
    std::string getImageName() const override { return m_imageName; }
    void setImageName(const std::string& n) { m_imageName = n; }

    Sprite();

private:
    Texture* m_texture = nullptr;  // retained
    SpriteFrame* m_frame = nullptr;  // retained
    Rect m_rect;
    bool m_rotated = false;
    bool m_flipX = false, m_flipY = false;
    std::string m_imageName;
};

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
    void setFlippedX(bool f);
    void setFlippedY(bool f);
    bool isFlippedX() const { return m_flipX; }
    bool isFlippedY() const { return m_flipY; }
    Texture* getTexture() const { return m_texture; }
    void setTexture(Texture* texture, const std::string& imageName);
    // The image's own size in scene units.
    Size getOriginalSize() const;

    // Applies the mirroring to the node and its subtree.
    void visit(Renderer& renderer, const Transform& parentToWorld) override;
    void draw(Renderer& renderer, const Transform& nodeToWorld) override;
    const char* getTypeName() const override { return "NineSliceSprite"; }
    std::string getImageName() const override { return m_imageName; }

    NineSliceSprite();

private:
    Texture* m_texture = nullptr;  // retained
    float m_insets[4] = {-1, -1, -1, -1};
    bool m_flipX = false, m_flipY = false;
    bool m_mirrorInDraw = false;  // set by visit: draw() lays out the mirror itself
    std::string m_imageName;
};

}  // namespace engine
