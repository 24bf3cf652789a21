/*
 * Reads sprite sheets from XML property lists and hands out their frames by name. loadSheet()
 * builds a SpriteFrame for each usable entry, all sharing one texture, and notes the plist beside
 * it, which is how removeSheet() and hasSheet() recognise a sheet's frames. Names share one map
 * across sheets, so a later sheet replaces frames of the same name.
 */
#include "engine/render/SpriteFrameCache.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/files/Files.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// The numbers of "{{x,y},{w,h}}" or "{x,y}", in order; anything else is skipped.
std::vector<float> numbersIn(const char* text) {
    // "{{2,4},{30,40}}" gives 2, 4, 30, 40. Callers check the count to tell a malformed value.
    std::vector<float> out;
    const char* p = text;
    while (p && *p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot is no number; without this step the loop would stay on it for
            // ever.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

// The value node that follows <key>name</key> in a plist <dict>.
pugi::xml_node valueFor(const pugi::xml_node& dict, const char* name) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::string(k.child_value()) == name) return k.next_sibling();
    // Null nodes in pugixml answer with empty strings, so callers may read a missing value without
    // a check.
    return {};
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() { return &EngineContext::current().spriteFrames(); }

// Each failure returns before the first frame is stored, so false leaves the cached frames as they
// were. True does not promise frames, as unusable entries are skipped.
bool SpriteFrameCache::loadSheet(const std::string& plist, const std::string& textureFile) {
    Files* files = Files::getInstance();
    const std::string data = files->readBytes(plist);
    if (data.empty()) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(data.data(), data.size())) return false;
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node list = valueFor(root, "frames");
    if (!list || std::string(list.name()) != "dict") return false;
    // Loaded only once the list has proved readable, so a broken plist puts no texture into the
    // cache.
    std::shared_ptr<Texture> texture = TextureCache::getInstance()->load(textureFile);
    if (!texture) return false;

    for (pugi::xml_node k = list.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node d = k.next_sibling();
        if (std::string(d.name()) != "dict") continue;
        const std::vector<float> rect = numbersIn(valueFor(d, "frame").child_value());
        if (rect.size() != 4) continue;
        const std::vector<float> offset = numbersIn(valueFor(d, "offset").child_value());
        const std::vector<float> source = numbersIn(valueFor(d, "sourceSize").child_value());
        // A plist boolean is an empty element, <true/> or <false/>, so the value is the element's
        // name; a missing key counts as false.
        const bool rotated = std::string(valueFor(d, "rotated").name()) == "true";
        auto frame = std::make_shared<SpriteFrame>(texture, Rect(rect[0], rect[1], rect[2], rect[3]), rotated,
                                                   offset.size() == 2 ? Vec2(offset[0], offset[1]) : Vec2(),
                                                   source.size() == 2 ? Size(source[0], source[1]) : Size());
        m_frames[k.child_value()] = Entry{std::move(frame), plist};
    }
    return true;
}

// Frames held elsewhere live on through their shared pointers. A name that another sheet has since
// replaced belongs to that sheet and stays.
void SpriteFrameCache::removeSheet(const std::string& plist) {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (it->second.plist == plist)
            it = m_frames.erase(it);
        else
            ++it;
    }
}

// Judged by the frames alone: a sheet that stored none, or whose names were all replaced, counts
// as absent.
bool SpriteFrameCache::hasSheet(const std::string& plist) const {
    for (const auto& entry : m_frames)
        if (entry.second.plist == plist) return true;
    return false;
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::find(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.frame;
}

void SpriteFrameCache::clear() { m_frames.clear(); }

}  // namespace engine
