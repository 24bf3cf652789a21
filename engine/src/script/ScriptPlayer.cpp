/*
 * Plays a script of one-line commands against the engine with no window loop: input goes into the
 * running scene, time advances in fixed frames, and the results are written or checked. advance()
 * parses lines and builds a Command for each one, executes it, and goes on until the script waits,
 * fails or ends. Commands finish inside execute(), except wait-idle, which only arms a deadline
 * that advance() then polls on this and later calls. A caller can drive advance() itself, or use
 * runToEnd(), which blocks on the network between polls. Done and Failed are final.
 */
#include "engine/script/ScriptPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TextInput.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/script/SceneInspector.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Virtual seconds per frame, so what a script sees does not depend on how fast the machine runs.
constexpr float kFrame = 1.0f / 60.0f;

void frame() { EngineContext::current().stepHeadless(kFrame); }

// The whole text must be a finite number: "1.5" passes, while "1.5s", "nan" and "inf" are refused.
// out is left as it was on failure, so a caller's default survives.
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
    Command(std::string name, std::string rest, const std::string& out, float height)
        : m_name(std::move(name)), m_rest(std::move(rest)), m_out(out), m_height(height) {}

    // False means that message() holds the reason. True from wait-idle means only that the wait
    // has begun.
    bool execute() {
        if (m_name == "wait") return wait();
        if (m_name == "wait-idle") return waitIdle();
        if (m_name == "tap" || m_name == "down" || m_name == "move" || m_name == "up") return touch();
        // Texts must match exactly, case and inner blanks included; part of a label's text is not
        // enough.
        if (m_name == "tap-text") return tapNode([this](Node* n) { return n->showsText() && n->getDisplayedText() == m_rest; }, "text");
        if (m_name == "tap-image") return tapNode([this](Node* n) { return n->getImageName() == m_rest; }, "image");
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

    // wait-idle: the virtual clock stands still while an answer is out, so each
    // one lands in the frame right after it came, whatever the network's speed.
    // True while it still waits (for at most its seconds of real time).
    bool waitingForAnswers() {
        // Only wait-idle sets m_waiting, so after any other command the player moves straight on.
        if (!m_waiting) return false;
        HttpClient* http = HttpClient::getInstance();
        while (http->pendingCount() > 0) {
            // Running out of time is reported on stderr but does not fail the script: the loop
            // ends and the next line runs.
            if (std::chrono::steady_clock::now() >= m_deadline) {
                std::fprintf(stderr, "wait-idle: %d request(s) still pending after %g s\n", http->pendingCount(),
                             static_cast<double>(m_waitSeconds));
                break;
            }
            // Zero asks without blocking. With no answer yet, control goes back to the caller and
            // no frame is stepped.
            if (!http->waitForAnswers(0)) return true;
            Director::getInstance()->getScheduler()->releaseHandOvers();
            frame();
        }
        m_waiting = false;
        return false;
    }
    double secondsLeft() const {
        return std::max(0.0, std::chrono::duration<double>(m_deadline - std::chrono::steady_clock::now()).count());
    }

private:
    // Returns false so that a command can end with "return fail(...)". The message starts with the
    // command's name, as in "tap: takes X Y in window pixels".
    bool fail(const std::string& why) {
        m_message = m_name + ": " + why;
        return false;
    }

    bool wait() {
        float seconds = 0;
        if (!parseFloat(m_rest, seconds) || seconds < 0) return fail("takes a number of seconds");
        // Rounded to the nearest whole frame: 0.5 s gives 30 frames, 0.01 s gives 1 and 0.008 s
        // gives none.
        const long frames = std::lround(seconds / kFrame);
        for (long i = 0; i < frames; ++i) frame();
        return true;
    }

    // Starts the wait; the player then polls waitingForAnswers().
    bool waitIdle() {
        // Stays at 10 when the command has no argument, as parseFloat is then not called.
        float seconds = 10;
        if (!m_rest.empty() && (!parseFloat(m_rest, seconds) || seconds < 0))
            return fail("takes an optional number of seconds");
        m_waitSeconds = seconds;
        // Real time, unlike wait: the virtual clock stands still during this wait and could not
        // end it.
        m_deadline = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
        m_waiting = true;
        return true;
    }

    // Scripts count y down from the top of the window, the scene counts it up from the bottom:
    // with a height of 720, y = 20 becomes 700.
    Vec2 toWorld(float x, float y) const { return Vec2(x, m_height - y); }

    bool touch() {
        const auto args = words(m_rest);
        float x = 0, y = 0;
        if (args.size() != 2 || !parseFloat(args[0], x) || !parseFloat(args[1], y))
            return fail("takes X Y in window pixels");
        auto* touches = Director::getInstance()->getTouchDispatcher();
        const Vec2 p = toWorld(x, y);
        // All touches use id 0, so down, move and up on separate lines make up one gesture. A tap
        // is both ends of it with a frame between them, so the scene gets to run while the finger
        // is down.
        if (m_name == "tap" || m_name == "down") touches->touchBegan(0, p);
        if (m_name == "tap") frame();
        if (m_name == "move") touches->touchMoved(0, p);
        if (m_name == "tap" || m_name == "up") touches->touchEnded(0, p);
        frame();
        return true;
    }

    // Finds the front-most visible node that matches and taps its centre through the dispatcher,
    // as a touch at that point would arrive, not by calling the node.
    bool tapNode(const std::function<bool(Node*)>& match, const char* what) {
        if (m_rest.empty()) return fail(std::string("takes the ") + what + " to look for");
        Node* node = inspect::frontMost(match);
        if (!node) return fail(std::string("no visible node shows the ") + what + " \"" + m_rest + "\"");
        float x = 0, y = 0;
        // Taken once, before any frame: the first frame may move or delete the node, so it is not
        // used again and the touch ends where it began.
        inspect::worldCentre(node, x, y);
        auto* touches = Director::getInstance()->getTouchDispatcher();
        touches->touchBegan(0, Vec2(x, y));
        frame();
        touches->touchEnded(0, Vec2(x, y));
        frame();
        return true;
    }

    bool typeText() {
        Director::getInstance()->getTextInput()->commitText(m_rest);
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
            // strtol stops at the first character that is not a hex digit, which catches "0g". It
            // would accept a sign, though, and read "-5" as a number, so signs are refused
            // separately.
            if (*end != '\0' || pair[0] == '-' || pair[0] == '+') return fail("\"" + pair + "\" is not a hex byte");
            bytes += static_cast<char>(v);
        }
        Director::getInstance()->getTextInput()->commitText(bytes);
        frame();
        return true;
    }

    bool typeKeys() {
        // Everything is checked before the first key is sent, so a refused line types nothing.
        for (char c : m_rest)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                return fail("takes printable ASCII only (use type for other text)");
        auto* input = Director::getInstance()->getTextInput();
        // One call per character, as from a keyboard, but all within a single frame.
        for (char c : m_rest) input->typeCharacters(std::string(1, c));
        frame();
        return true;
    }

    bool pressKey() {
        auto* input = Director::getInstance()->getTextInput();
        if (m_rest == "return")
            input->pressKey(TextInput::Key::Return);
        else if (m_rest == "backspace")
            input->pressKey(TextInput::Key::Backspace);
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
        // ec stays clear when the folder already exists, so only a real failure gets here.
        if (ec) return fail("cannot make the folder of " + path.string());
        return true;
    }

    bool screenshot() {
        fs::path path;
        if (!outputPath(path)) return false;
        Director* d = Director::getInstance();
        // Draws the scene as it stands instead of stepping a frame, so taking a screenshot does
        // not advance the virtual clock.
        d->drawScene();
        if (!writeImageFile(d->getRenderer()->readPixels(), path.string(), ImageCodec::Format::Png))
            return fail("cannot write " + path.string());
        return true;
    }

    bool dump() {
        fs::path path;
        if (!outputPath(path)) return false;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << inspect::dumpJson();
        // Closed before the check, so that an error in writing out the last buffered bytes counts
        // too. A file that could not be opened also ends up here as a failure.
        file.close();
        if (!file) return fail("cannot write " + path.string());
        return true;
    }

    // Looks once at the present scene and steps no frame; a text that needs time to appear needs a
    // wait before it. On failure the message lists the texts that were visible, in draw order.
    bool expectText() {
        std::string seen;
        for (Node* n : inspect::visibleNodesInDrawOrder()) {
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
    bool m_waiting = false;
    float m_waitSeconds = 0;
    std::chrono::steady_clock::time_point m_deadline;
};

// Also removes the "\r" that lines with Windows line ends keep. A line of blanks becomes empty.
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

struct ScriptPlayer::Current {
    explicit Current(Command c) : command(std::move(c)) {}
    Command command;
};

ScriptPlayer::ScriptPlayer(std::vector<std::string> lines, std::string outDir, float windowHeight)
    : m_lines(std::move(lines)), m_out(std::move(outDir)), m_height(windowHeight) {}

// Defined here, where Current is a complete type, because destroying m_current needs its
// definition.
ScriptPlayer::~ScriptPlayer() = default;

ScriptPlayer::Status ScriptPlayer::advance() {
    if (m_status == Status::Done || m_status == Status::Failed) return m_status;
    // Takes up a wait left by an earlier call. Once it is over, the script goes on with the next
    // line in this same call.
    if (m_current && m_current->command.waitingForAnswers()) return m_status = Status::Waiting;
    m_current.reset();
    while (m_next < m_lines.size()) {
        // Moved on before the command runs, so a call that resumes after Waiting does not run the
        // line twice.
        const size_t index = m_next++;
        const std::string line = trim(m_lines[index]);
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find_first_of(" \t");
        const std::string name = line.substr(0, space);
        // "tap  10 20" splits into "tap" and "10 20"; a command without arguments gets an empty
        // rest.
        const std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
        m_current = std::make_unique<Current>(Command(name, rest, m_out, m_height));
        if (!m_current->command.execute()) {
            // Counted from 1, with blank and comment lines included, to match what an editor
            // shows.
            m_failedLine = static_cast<int>(index) + 1;
            m_error = m_current->command.message();
            return m_status = Status::Failed;
        }
        if (m_current->command.waitingForAnswers()) return m_status = Status::Waiting;
        m_current.reset();
    }
    return m_status = Status::Done;
}

ScriptPlayer::Status ScriptPlayer::runToEnd() {
    while (advance() == Status::Waiting) {
        HttpClient* http = HttpClient::getInstance();
        // m_current is set whenever advance() returns Waiting. The lower bound keeps the timeout
        // above zero when the deadline has just passed; the next advance() then gives up the wait.
        http->waitForAnswers(std::max(0.001, m_current->command.secondsLeft()));
    }
    return m_status;
}

}  // namespace engine
