#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "engine/platform/Storage.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace engine {
namespace sdl {

namespace {

bool isAbsolute(const char* p) { return p && p[0] == '/'; }

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (isAbsolute(home)) return home;
    if (const passwd* pw = ::getpwuid(::getuid()))
        if (isAbsolute(pw->pw_dir)) return pw->pw_dir;
    return "/tmp";
}

// The XDG base directory rules: $XDG_DATA_HOME, else ~/.local/share.
class XdgStorage : public Storage {
public:
    std::string writableFolder(const std::string& name) override {
        // XDG requires an absolute path; a relative one is to be ignored.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        std::string base = isAbsolute(xdg) ? std::string(xdg) : homeDirectory() + "/.local/share";
        if (base.back() != '/') base += '/';
        return base + name + "/";
    }
};

}  // namespace

std::unique_ptr<Storage> makeStorage() { return std::make_unique<XdgStorage>(); }

}  // namespace sdl
}  // namespace engine
