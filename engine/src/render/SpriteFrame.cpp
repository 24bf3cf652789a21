#include "engine/SpriteFrame.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <map>

#include "engine/EngineContext.h"
#include "engine/Files.h"
#include "engine/Texture.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->m_texture = texture;
    texture->retain();
    f->m_rect = rectInPixels;
    f->m_rotated = rotated;
    f->m_offset = offsetInPixels;
    f->m_original = (originalSizeInPixels.width > 0 && originalSizeInPixels.height > 0) ? originalSizeInPixels
                                                                                         : rectInPixels.size;
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (m_texture) m_texture->release();
}

// --- plist reading

namespace {

// The numbers of "{{x,y},{w,h}}" or "{x,y}", in order; anything else is skipped.
std::vector<float> numbersIn(const char* text) {
    std::vector<float> out;
    const char* p = text;
    while (p && *p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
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
    return {};
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() { return &EngineContext::current().spriteFrames(); }

SpriteFrameCache::~SpriteFrameCache() { removeAll(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    Files* files = Files::getInstance();
    const std::string data = files->getDataFromFile(files->fullPathForFilename(plist));
    if (data.empty()) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(data.data(), data.size())) return false;
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node list = valueFor(root, "frames");
    if (!list || std::string(list.name()) != "dict") return false;
    Texture* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) return false;

    for (pugi::xml_node k = list.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node d = k.next_sibling();
        if (std::string(d.name()) != "dict") continue;
        const std::vector<float> rect = numbersIn(valueFor(d, "frame").child_value());
        if (rect.size() != 4) continue;
        const std::vector<float> offset = numbersIn(valueFor(d, "offset").child_value());
        const std::vector<float> source = numbersIn(valueFor(d, "sourceSize").child_value());
        const bool rotated = std::string(valueFor(d, "rotated").name()) == "true";
        SpriteFrame* f = SpriteFrame::create(texture, Rect(rect[0], rect[1], rect[2], rect[3]), rotated,
                                             offset.size() == 2 ? Vec2(offset[0], offset[1]) : Vec2(),
                                             source.size() == 2 ? Size(source[0], source[1]) : Size());
        const std::string name = k.child_value();
        f->setName(name);
        f->retain();
        auto& all = m_frames;
        auto it = all.find(name);
        if (it != all.end()) {
            it->second.frame->release();
            it->second = Entry{f, plist};
        } else {
            all.emplace(name, Entry{f, plist});
        }
    }
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto& all = m_frames;
    for (auto it = all.begin(); it != all.end();) {
        if (it->second.plist == plist) {
            it->second.frame->release();
            it = all.erase(it);
        } else {
            ++it;
        }
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto& all = m_frames;
    auto it = all.find(name);
    return it == all.end() ? nullptr : it->second.frame;
}

void SpriteFrameCache::removeAll() {
    auto all = std::move(m_frames);
    m_frames.clear();
    for (auto& e : all) e.second.frame->release();
}

// --- animation

Animation* Animation::create(const std::vector<SpriteFrame*>& frameList, float delayPerUnit,
                             bool restoreOriginalFrame) {
    auto* a = new Animation();
    for (SpriteFrame* f : frameList) {
        if (!f) continue;
        f->retain();
        a->m_frames.push_back(f);
    }
    a->m_delay = delayPerUnit;
    a->m_restore = restoreOriginalFrame;
    a->autorelease();
    return a;
}

Animation::~Animation() {
    for (SpriteFrame* f : m_frames) f->release();
}

}  // namespace engine
