#include "HeadlessRunner.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "SceneInspector.h"
#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/EngineContext.h"
#include "engine/EventLog.h"
#include "engine/HttpClient.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "engine/TextInput.h"
#include "engine/TouchDispatcher.h"
#include "engine/View.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Renderer.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void frame() { engine::EngineContext::current().stepHeadless(kFrame); }

bool parseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// One command of the script; fail() records why it did not succeed.
class Command {
public:
    Command(std::string name, std::string rest, const fs::path& out, float height)
        : m_name(std::move(name)), m_rest(std::move(rest)), m_out(out), m_height(height) {}

    bool execute() {
        if (m_name == "wait") return wait();
        if (m_name == "wait-idle") return waitIdle();
        if (m_name == "tap" || m_name == "down" || m_name == "move" || m_name == "up") return touch();
        if (m_name == "tap-text") return tapNode([this](engine::Node* n) { return n->showsText() && n->getDisplayedText() == m_rest; }, "text");
        if (m_name == "tap-image") return tapNode([this](engine::Node* n) { return n->getImageName() == m_rest; }, "image");
        if (m_name == "type") return typeText();
        if (m_name == "type-hex") return typeHex();
        if (m_name == "keys") return typeKeys();
        if (m_name == "key") return pressKey();
        if (m_name == "screenshot") return screenshot();
        if (m_name == "dump") return dump();
        if (m_name == "expect-text") return expectText();
        return fail("unknown command");
    }
    const std::string& message() const { return m_message; }

private:
    bool fail(const std::string& why) {
        m_message = m_name + ": " + why;
        return false;
    }

    bool wait() {
        float seconds = 0;
        if (!parseFloat(m_rest, seconds) || seconds < 0) return fail("takes a number of seconds");
        const long frames = std::lround(seconds / kFrame);
        for (long i = 0; i < frames; ++i) frame();
        return true;
    }

    bool waitIdle() {
        float seconds = 10;
        if (!m_rest.empty() && (!parseFloat(m_rest, seconds) || seconds < 0))
            return fail("takes an optional number of seconds");
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::duration<float>(seconds);
        engine::HttpClient* http = engine::HttpClient::getInstance();
        // The virtual clock stands still while an answer is out: each one then
        // lands in the frame right after it came, whatever the network's speed.
        while (http->pendingCount() > 0) {
            const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
            if (left <= 0 || !http->waitForAnswers(left)) {
                std::cerr << "wait-idle: " << http->pendingCount() << " request(s) still pending after " << seconds
                          << " s\n";
                break;
            }
            engine::Director::getInstance()->getScheduler()->releaseHandOvers();
            frame();
        }
        return true;
    }

    engine::Vec2 toWorld(float x, float y) const { return engine::Vec2(x, m_height - y); }

    bool touch() {
        const auto args = words(m_rest);
        float x = 0, y = 0;
        if (args.size() != 2 || !parseFloat(args[0], x) || !parseFloat(args[1], y))
            return fail("takes X Y in window pixels");
        auto* touches = engine::Director::getInstance()->getTouchDispatcher();
        const engine::Vec2 p = toWorld(x, y);
        if (m_name == "tap" || m_name == "down") touches->touchBegan(0, p);
        if (m_name == "tap") frame();
        if (m_name == "move") touches->touchMoved(0, p);
        if (m_name == "tap" || m_name == "up") touches->touchEnded(0, p);
        frame();
        return true;
    }

    bool tapNode(const std::function<bool(engine::Node*)>& match, const char* what) {
        if (m_rest.empty()) return fail(std::string("takes the ") + what + " to look for");
        engine::Node* node = inspect::frontMost(match);
        if (!node) return fail(std::string("no visible node shows the ") + what + " \"" + m_rest + "\"");
        float x = 0, y = 0;
        inspect::worldCentre(node, x, y);
        auto* touches = engine::Director::getInstance()->getTouchDispatcher();
        touches->touchBegan(0, engine::Vec2(x, y));
        frame();
        touches->touchEnded(0, engine::Vec2(x, y));
        frame();
        return true;
    }

    bool typeText() {
        engine::Director::getInstance()->getTextInput()->commitText(m_rest);
        frame();
        return true;
    }

    // Text a script line cannot hold as it is (line ends, NUL, blanks at
    // either end, any byte at all), as hex digit pairs; blanks between pairs
    // are allowed for reading.
    bool typeHex() {
        std::string digits;
        for (char c : m_rest)
            if (c != ' ' && c != '\t') digits += c;
        if (digits.empty() || digits.size() % 2 != 0) return fail("takes pairs of hex digits, such as e3 81 82");
        std::string bytes;
        for (size_t i = 0; i < digits.size(); i += 2) {
            char* end = nullptr;
            const std::string pair = digits.substr(i, 2);
            const long v = std::strtol(pair.c_str(), &end, 16);
            if (*end != '\0' || pair[0] == '-' || pair[0] == '+') return fail("\"" + pair + "\" is not a hex byte");
            bytes += static_cast<char>(v);
        }
        engine::Director::getInstance()->getTextInput()->commitText(bytes);
        frame();
        return true;
    }

    bool typeKeys() {
        for (char c : m_rest)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                return fail("takes printable ASCII only (use type for other text)");
        auto* input = engine::Director::getInstance()->getTextInput();
        for (char c : m_rest) input->typeCharacters(std::string(1, c));
        frame();
        return true;
    }

    bool pressKey() {
        auto* input = engine::Director::getInstance()->getTextInput();
        if (m_rest == "return")
            input->pressKey(engine::TextInput::Key::Return);
        else if (m_rest == "backspace")
            input->pressKey(engine::TextInput::Key::Backspace);
        else
            return fail("takes return or backspace, not \"" + m_rest + "\"");
        frame();
        return true;
    }

    // A file in the output folder, its folders made.
    bool outputPath(fs::path& path) {
        if (m_rest.empty()) return fail("takes a file name");
        path = m_out / m_rest;
        std::error_code ec;
        if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
        if (ec) return fail("cannot make the folder of " + path.string());
        return true;
    }

    bool screenshot() {
        fs::path path;
        if (!outputPath(path)) return false;
        engine::Director* d = engine::Director::getInstance();
        d->drawScene();
        if (!engine::writeImageFile(d->getRenderer()->readPixels(), path.string(), engine::ImageCodec::Format::Png))
            return fail("cannot write " + path.string());
        return true;
    }

    bool dump() {
        fs::path path;
        if (!outputPath(path)) return false;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << inspect::dumpJson();
        file.close();
        if (!file) return fail("cannot write " + path.string());
        return true;
    }

    bool expectText() {
        std::string seen;
        for (engine::Node* n : inspect::visibleNodesInDrawOrder()) {
            if (!n->showsText()) continue;
            const std::string text = n->getDisplayedText();
            if (text == m_rest) return true;
            seen += (seen.empty() ? "\"" : ", \"") + text + "\"";
        }
        return fail("expected a visible text \"" + m_rest + "\"; visible texts: " + (seen.empty() ? "none" : seen));
    }

    std::string m_name, m_rest;
    fs::path m_out;
    float m_height;
    std::string m_message;
};

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

int HeadlessRunner::run(const std::function<void()>& start) {
    m_error.clear();
    std::ifstream script(m_options.script);
    if (!script) {
        m_error = "cannot read the script " + m_options.script;
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(script, line);) lines.push_back(line);

    const fs::path out = m_options.outDir.empty() ? fs::path(".") : fs::path(m_options.outDir);
    std::error_code ec;
    fs::create_directories(out, ec);
    std::ofstream events(out / "events.jsonl", std::ios::binary | std::ios::trunc);
    if (!events) {
        m_error = "cannot write " + (out / "events.jsonl").string();
        return 2;
    }

    const int width = m_options.width > 0 ? m_options.width : 640;
    const int height = m_options.height > 0 ? m_options.height : 1136;
    engine::View view(m_config.applicationName, engine::Size(static_cast<float>(width), static_cast<float>(height)));
    std::unique_ptr<engine::GraphicsDevice> device = engine::makeSdlOffscreenDevice(width, height);
    if (!device) {
        m_error = "cannot make a drawing surface of " + std::to_string(width) + "x" + std::to_string(height);
        return 2;
    }
    auto renderer = std::make_unique<engine::Renderer>(std::move(device));
    // No sound device: the audio only records.
    engine::EngineContext context(m_config, engine::sdl::desktopPlatform(false));
    engine::Director* director = engine::Director::getInstance();
    // State advances every frame; pixels are made only for what needs them
    // (a screenshot draws its own frame, a capture asks for the next).
    director->setDrawPolicy(engine::Director::DrawPolicy::WhenAsked);
    // What workers and HTTP answers hand over lands in frames fixed by the
    // script, not by the machine's speed (see EngineContext::stepHeadless).
    director->getScheduler()->holdHandOvers(true);
    director->setView(&view);
    director->setRenderer(renderer.get());
    prepareEngine(m_options);
    if (m_options.seed) engine::Device::seed(*m_options.seed);
    engine::Device::setOpenUrlEnabled(false);
    // Flushed line by line, so a run that is killed keeps its log.
    engine::EventLog::setSink([&events](const std::string& type, const engine::EventLog::Fields& fields, double t) {
        events << engine::EventLog::toJsonLine(type, fields, t) << '\n';
        events.flush();
    });

    start();
    frame();

    int status = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trim(lines[i]);
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find_first_of(" \t");
        const std::string name = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
        Command command(name, rest, out, static_cast<float>(height));
        if (!command.execute()) {
            m_error = m_options.script + ":" + std::to_string(i + 1) + ": " + command.message();
            status = 1;
            break;
        }
    }

    m_virtualSeconds = director->getTotalTime();
    m_drawnFrames = director->getDrawnFrameCount();
    // What the teardown does is not part of the run.
    engine::EventLog::setSink(nullptr);
    return status;
}
