/*
 * Checks file lookup, the writable folder, locale codes, web addresses and the random source.
 * Tests that need files build them under the headless engine's data folder and point the shared
 * Files object there. Device calls are checked by their return values and, for opened addresses,
 * by the events the engine recorded. Environment variables belong to the whole process, so the
 * test that changes them holds guards that put them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Device.h"
#include "engine/files/Files.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name) {
        // The value is copied because a later setenv may invalidate the pointer from getenv. The
        // flag tells a variable set to nothing from one that was not set.
        if (const char* v = std::getenv(name)) m_old = v, m_had = true;
    }
    ~EnvGuard() {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Not copied, so the name must outlive the guard; the callers here pass string literals.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(FilesTest, SearchPathsComeBeforeTheRootAndAbsoluteNamesStandAlone) {
    testsupport::HeadlessEngine engine;
    const fs::path root = engine.dataDir() / "res";
    fs::create_directories(root / "Main");
    fs::create_directories(root / "Text/en.lproj");
    std::ofstream(root / "Main/a.png") << "main";
    std::ofstream(root / "a.png") << "root";
    std::ofstream(root / "b.png") << "root only";
    std::ofstream(root / "Text/en.lproj/Localizable.strings") << "en";

    Files* files = Files::getInstance();
    files->setResourceRoot(root.string());
    // Main wins over the root for a.png, which exists in both, while b.png falls through to the
    // root. Font is never created, so a missing search folder must simply be passed over.
    files->setSearchFolders({"Font", "Main"});
    files->addSearchFolder("Text/en.lproj");
    EXPECT_EQ(files->readBytes("a.png"), "main");
    EXPECT_EQ(files->readBytes("b.png"), "root only");
    EXPECT_EQ(files->readBytes("Localizable.strings"), "en");
    EXPECT_EQ(files->findFile("missing.png"), "");
    EXPECT_EQ(files->readBytes("missing.png"), "");
    const std::string absolute = (root / "b.png").string();
    EXPECT_EQ(files->findFile(absolute), absolute);
    EXPECT_EQ(files->findFile((root / "none.png").string()), "");

    // A root given relative to the working folder: the full path found for a
    // name must read back as the same file.
    const fs::path cwd = fs::current_path();
    fs::current_path(engine.dataDir());
    files->setResourceRoot("res");
    // The working folder is put back before the lookup, so the relative root has to be resolved
    // when it is set, not when a file is found.
    fs::current_path(cwd);
    EXPECT_EQ(files->readBytes(files->findFile("Localizable.strings")), "en");
}

TEST(FilesTest, WritableFolderFollowsDataDirThenXdgThenHome) {
    testsupport::HeadlessEngine engine;
    // Both guards must exist before the first setenv below, or they would save the test's own
    // values.
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    const fs::path base = engine.dataDir();
    Files* files = Files::getInstance();

    files->setWritableFolder((base / "given").string());
    EXPECT_EQ(files->getWritableFolder(), (base / "given").string() + "/");

    files->setWritableFolder("");
    ::setenv("XDG_DATA_HOME", (base / "xdg").c_str(), 1);
    EXPECT_EQ(files->getWritableFolder(), (base / "xdg/solochain/").string());
    EXPECT_TRUE(fs::is_directory(base / "xdg/solochain")) << "created on first use";

    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", (base / "home").c_str(), 1);
    // A relative XDG_DATA_HOME is passed over and HOME is used. The folder is worked out anew
    // after the variables change, with no further call to set it.
    EXPECT_EQ(files->getWritableFolder(), (base / "home/.local/share/solochain/").string());
    EXPECT_TRUE(fs::is_directory(base / "home/.local/share/solochain"));
}

TEST(DeviceTest, LanguageComesFromTheLocaleCode) {
    const std::vector<std::pair<std::string, Language>> cases = {
        {"ja_JP.UTF-8", Language::Japanese}, {"ja", Language::Japanese},  {"en_US.UTF-8", Language::English},
        {"zh_TW", Language::Chinese},        {"ko_KR", Language::Korean}, {"fr_FR", Language::Other},
        {"C", Language::Other},              {"", Language::Other},
    };
    // The part before the underscore decides, so "ja" and "ja_JP.UTF-8" agree, and unlisted codes
    // such as "C" fall to Other.
    for (const auto& c : cases) EXPECT_EQ(Device::languageFromCode(c.first), c.second) << '"' << c.first << '"';
}

TEST(DeviceTest, OpensOnlyWebAddressesAndRecordsThem) {
    testsupport::HeadlessEngine engine;
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.org/app", true}, {"http://example.org", true},    {"HTTPS://example.org", true},
        {"file:///etc/passwd", false},     {"javascript:alert(1)", false}, {"market://details?id=x", false},
        {"https://", false},               {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Device::openURL(c.first), c.second) << c.first;
    const auto urls = engine.events("url");
    // Three of the eight addresses are accepted, so refused ones leave no event. This stops the
    // test before urls[0] is read from an empty list.
    ASSERT_EQ(urls.size(), 3u);
    EXPECT_EQ(urls[0].field("address"), "https://example.org/app");
}

TEST(DeviceTest, SeededRandomSourceRepeats) {
    testsupport::HeadlessEngine engine;
    Device::seed(42);
    std::vector<uint32_t> first;
    for (int i = 0; i < 5; ++i) first.push_back(Device::random32());
    Device::seed(42);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Device::random32(), first[i]);
}

}  // namespace
