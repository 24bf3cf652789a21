#pragma once
#include <map>
#include <memory>
#include <string>

namespace engine {

class SpriteFrame;

// Frames by name, read from sprite-sheet plists (the format our asset tool
// writes: a dict "frames" of name -> dict with "frame" "{{x,y},{w,h}}",
// "offset" "{x,y}", "rotated" bool, "sourceSize" "{w,h}"; and "metadata").
class SpriteFrameCache {
public:
    // The current engine context's cache.
    static SpriteFrameCache* getInstance();

    // Adds every frame of the sheet, its texture through the texture cache;
    // false when the plist or the texture cannot be read. A name already
    // known is taken over by the new sheet.
    bool loadSheet(const std::string& plist, const std::string& textureFile);
    void removeSheet(const std::string& plist);
    // True while frames of the sheet are in the cache.
    bool hasSheet(const std::string& plist) const;
    std::shared_ptr<SpriteFrame> find(const std::string& name) const;
    void clear();

private:
    struct Entry {
        std::shared_ptr<SpriteFrame> frame;
        std::string plist;  // the sheet it came from
    };
    std::map<std::string, Entry> m_frames;
};

}  // namespace engine
