// The headless runner driven by scripts: in-process with a small scene of
// the test's own, and the built program for its exit codes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "BuildSettings.h"
#include "HeadlessRunner.h"
#include "engine/actions/CallFunction.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Sequence.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"

namespace fs = std::filesystem;

namespace {

// The in-process tests write a script into a temporary folder, run it at 200 x 300 and read back
// what the run leaves: its status, error text, screenshot, node tree and event log. smallScene
// builds the scene that the scripts tap and query. Its status label changes after a delay and on a
// touch, and one test also changes it from an HTTP answer, so expect-text can tell that each of
// these took place. The last test starts the built program through the shell and checks its exit
// codes and output.
constexpr const char* kFont = "/usr/share/fonts/opentype/mplus/Mplus2-Medium.otf";

class HeadlessRunnerTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep this folder apart from those of other tests and
        // of runs going on at the same time.
        m_dir = fs::temp_directory_path() / ("solochain-desktop-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by an interrupted run could otherwise mix
        // old output into the checks.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        fs::create_directories(m_dir / "assets");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    Options options(const std::string& script) {
        // The stream is a temporary that closes at the end of this statement, so the script is
        // completely written before a runner opens it. Each call replaces the script of the call
        // before.
        std::ofstream(m_dir / "script.txt") << script;
        Options o;
        o.headless = true;
        o.script = (m_dir / "script.txt").string();
        // Named but not created here, so the run has to make the folder itself.
        o.outDir = (m_dir / "out").string();
        o.dataDir = (m_dir / "data").string();
        o.assetsDir = (m_dir / "assets").string();
        o.width = 200;
        o.height = 300;
        o.seed = 7;
        return o;
    }
    std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path m_dir;
};

// A green background, a label that reports where the last touch ended, a
// "button" label, and a 20 x 20 red sprite named "dot" at (150, 60).
void smallScene() {
    using namespace engine;
    std::vector<uint8_t> red(20 * 20 * 4);
    // Four bytes per pixel in the order red, green, blue, alpha: setting the first and the last to
    // 255 over zeros gives opaque red.
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    // Puts the picture into the cache under the name that the sprite is created with, so the test
    // needs no image file. The scripts and the dump use the same name.
    TextureCache::getInstance()->insert("dot", Texture::fromImage(Image{20, 20, std::move(red)}));

    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Color4(10, 200, 30, 255)));
    Label* status = Label::create("ready", kFont, 20);
    status->setPosition(100, 250);
    scene->addChild(status);
    Label* button = Label::create("button", kFont, 20);
    button->setPosition(60, 120);
    scene->addChild(button);
    // Hidden on purpose: tap-text and expect-text must not find this label, while the dump must
    // still list it, with visible set to false.
    Label* hidden = Label::create("かくれんぼ", kFont, 20);
    hidden->setVisible(false);
    scene->addChild(hidden);
    Sprite* dot = Sprite::create("dot");
    dot->setPosition(150, 60);
    scene->addChild(dot);
    // The scripted waits fall on both sides of these 0.4 seconds: after 0.3 the label still reads
    // "ready", and after 0.2 more it reads "later".
    status->startAction(Sequence::create({Delay::create(0.4f), CallFunction::create([status] { status->setText("later"); })}));

    auto l = TouchListener::create();
    l->onBegan = [](Touch*, TouchEvent*) { return true; };
    // Writes the touch's end point into the label, rounded to whole numbers, so that a script can
    // check with expect-text where a tap landed.
    l->onEnded = [status](Touch* t, TouchEvent*) {
        status->setText("tapped " + std::to_string(std::lround(t->getPoint().x)) + "," +
                          std::to_string(std::lround(t->getPoint().y)));
    };
    Director::getInstance()->getTouchDispatcher()->addListenerForNode(l, status);
    Director::getInstance()->startWith(scene);
}

}  // namespace

TEST_F(HeadlessRunnerTest, ScriptTapsDumpsAndScreenshots) {
    // The tap command counts y from the top, while the scene counts it from the bottom: at a
    // height of 300, "tap 50 100" arrives at y = 300 - 100 = 200. tap-image and tap-text arrive at
    // the position of the node they name.
    HeadlessRunner runner(options(
        "# a comment, then a blank line\n"
        "\n"
        "wait 0.3\n"
        "expect-text ready\n"
        "wait 0.2\n"
        "expect-text later\n"
        "tap 50 100\n"
        "expect-text tapped 50,200\n"
        "tap-image dot\n"
        "expect-text tapped 150,60\n"
        "tap-text button\n"
        "expect-text tapped 60,120\n"
        "dump trees/tree.json\n"
        "screenshot shot.png\n"));
    ASSERT_EQ(runner.run(smallScene), 0) << runner.error();

    SDL_Surface* shot = IMG_Load((m_dir / "out" / "shot.png").string().c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 200);
    EXPECT_EQ(shot->h, 300);
    // Converting to one known byte order makes the first three bytes of a pixel red, green and
    // blue, whatever format the PNG was loaded in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    auto pixel = [&](int x, int y) {
        // Rows are stepped by pitch because SDL may pad them beyond width * 4 bytes.
        const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(5, 5), (std::vector<int>{10, 200, 30})) << "the background";
    // Picture rows count from the top, so world y 60 is row 300 - 60 = 240, the middle of the
    // sprite.
    EXPECT_EQ(pixel(150, 240), (std::vector<int>{255, 0, 0})) << "the sprite at world (150, 60)";
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);

    const std::string tree = read(m_dir / "out" / "trees" / "tree.json");
    // rfind with position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(tree.rfind("{\"scene\":{\"type\":\"Scene\"", 0), 0u) << tree.substr(0, 200);
    EXPECT_NE(tree.find("{\"type\":\"Sprite\",\"tag\":-1,\"z\":0,\"x\":150,\"y\":60,\"width\":20,\"height\":20,"
                        "\"visible\":true,\"opacity\":255,\"image\":\"dot\",\"children\":[]}"),
              std::string::npos)
        << tree;
    EXPECT_NE(tree.find("\"text\":\"tapped 60,120\""), std::string::npos);
    EXPECT_NE(tree.find("\"overlay\":{\"type\":\"Node\""), std::string::npos);
    // A JSON reader gets the texts back as they were shown.
    const nlohmann::json parsed = nlohmann::json::parse(tree, nullptr, false);
    // With exceptions turned off in the call above, bad JSON comes back as a discarded value,
    // which has to be ruled out before indexing.
    ASSERT_FALSE(parsed.is_discarded()) << tree;
    // Children keep the order in which smallScene adds them: background 0, status 1, button 2,
    // hidden label 3. A node added earlier in the scene would shift this index.
    const nlohmann::json& hiddenLabel = parsed["scene"]["children"][3];
    EXPECT_EQ(hiddenLabel["text"], "かくれんぼ");
    EXPECT_EQ(hiddenLabel["visible"], false);

    const std::string events = read(m_dir / "out" / "events.jsonl");
    EXPECT_EQ(events.rfind("{\"t\":0,\"type\":\"scene\",\"scene\":", 0), 0u) << events;
}

TEST_F(HeadlessRunnerTest, WaitIdleRunsFramesUntilAnswersArrive) {
    HeadlessRunner runner(options("wait-idle 5\nexpect-text answered\n"));
    const int status = runner.run([] {
        smallScene();
        // Child 1 is the status label, added straight after the background.
        engine::Node* status = engine::Director::getInstance()->getCurrentScene()->getChildren()[1].get();
        // Refused at once.
        engine::HttpClient::getInstance()->send({"http://127.0.0.1:1/", [status](const engine::HttpResponse&) {
                                                     // Only this callback writes "answered", so the
                                                     // script passes only if wait-idle let it run first.
                                                     // A refused connection counts as an answer too,
                                                     // which is why the response is not looked at.
                                                     static_cast<engine::Label*>(status)->setText("answered");
                                                 }});
    });
    EXPECT_EQ(status, 0) << runner.error();
}

TEST_F(HeadlessRunnerTest, FirstFailingCommandNamesItsLine) {
    const struct {
        const char* script;
        int line;
    } cases[] = {
        {"wait 0.1\nbogus 1 2\nwait 1\n", 2},
        {"# only a comment\ntap-text nothing shows this\n", 2},
        {"tap-text かくれんぼ\n", 1},
        {"expect-text かくれんぼ\n", 1},
        {"expect-text ready\nexpect-text no such text\n", 2},
        {"tap 10\n", 1},
        {"wait soon\n", 1},
        {"key escape\n", 1},
        {"keys しりとり\n", 1},
        {"tap-image missing.png\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        HeadlessRunner runner(options(c.script));
        // The scene is built afresh for each case, so a text changed by one script cannot affect
        // the next.
        EXPECT_EQ(runner.run(smallScene), 1);
        EXPECT_NE(runner.error().find("script.txt:" + std::to_string(c.line) + ": "), std::string::npos)
            << runner.error();
    }
    Options missing = options("");
    missing.script = (m_dir / "no-such-script.txt").string();
    HeadlessRunner runner(missing);
    // A script file that does not exist gives 2, apart from the 1 of a command that fails.
    EXPECT_EQ(runner.run(smallScene), 2);
}

TEST_F(HeadlessRunnerTest, ProgramExitCodes) {
    const std::string program = std::string(SOLOCHAIN_BINARY_DIR) + "/solochain";
    std::ofstream(m_dir / "bad.txt") << "wait 0.1\n\nfly away\n";
    std::ofstream(m_dir / "good.txt") << "wait 0.1\nscreenshot a.png\n";
    // Runs the program from inside the test's folder, so the relative script, data and output
    // paths resolve there. Error output goes to a file because std::system hands back only a
    // status.
    auto run = [&](const std::string& args, std::string& err) {
        const fs::path errFile = m_dir / "stderr.txt";
        const std::string cmd = "cd '" + m_dir.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                program + "' " + args + " --data-dir data --assets assets >/dev/null 2>'" +
                                errFile.string() + "'";
        const int status = std::system(cmd.c_str());
        err = read(errFile);
        // std::system returns a wait status from which the exit code must be extracted. The -1 for
        // an abnormal end equals none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string err;
    EXPECT_EQ(run("--headless --script good.txt --out out", err), 0) << err;
    EXPECT_TRUE(fs::exists(m_dir / "out" / "a.png"));
    EXPECT_EQ(run("--headless --script bad.txt --out out", err), 1);
    EXPECT_NE(err.find("bad.txt:3: fly: unknown command"), std::string::npos) << err;
    EXPECT_EQ(run("--headless --size 10", err), 2);
    EXPECT_NE(err.find("usage:"), std::string::npos) << err;

    const fs::path out = m_dir / "stdout.txt";
    EXPECT_EQ(std::system(("'" + program + "' --version >'" + out.string() + "'").c_str()), 0);
    EXPECT_EQ(read(out), std::string("solochain ") + settings::kAppVersion + "\n");
}
