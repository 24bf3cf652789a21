#pragma once
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/Object.h"

namespace engine {

class Texture;

// A rectangle of a texture (in texture pixels, origin top-left), possibly
// rotated 90 degrees in the sheet, with its trimmed offset and original size.
class SpriteFrame : public Object {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rectInPixels, bool rotated = false,
                               const Vec2& offsetInPixels = {}, const Size& originalSizeInPixels = {});
    ~SpriteFrame() override;
    Texture* getTexture() const { return m_texture; }
    const Rect& getRectInPixels() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffsetInPixels() const { return m_offset; }
    const Size& getOriginalSizeInPixels() const { return m_original; }
    void setName(const std::string& n) { m_name = n; }
    const std::string& getName() const { return m_name; }

private:
    Texture* m_texture = nullptr;  // retained
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_original;
    std::string m_name;
};

// Frames by name, read from sprite-sheet plists (the format our asset tool
// writes: a dict "frames" of name -> dict with "frame" "{{x,y},{w,h}}",
// "offset" "{x,y}", "rotated" bool, "sourceSize" "{w,h}"; and "metadata").
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // Returns false when the plist or the texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void removeSpriteFramesFromFile(const std::string& plist);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeAll();
};

// Frames with a delay each; restoreOriginalFrame puts the sprite back to the
// frame it had before the animation at the end of each turn.
class Animation : public Object {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             bool restoreOriginalFrame = false);
    ~Animation() override;
    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delay; }
    bool getRestoreOriginalFrame() const { return m_restore; }
    float getDuration() const { return m_delay * static_cast<float>(m_frames.size()); }

private:
    std::vector<SpriteFrame*> m_frames;  // retained
    float m_delay = 0.1f;
    bool m_restore = false;
};

}  // namespace engine
