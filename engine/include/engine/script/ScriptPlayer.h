#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Plays a script of one command a line against the current engine context,
// headless, on the virtual clock (frames of 1/60 s through
// EngineContext::stepHeadless): the scripts of the desktop's --headless run
// and of the browser's scripted page. A line whose first character that is
// not blank is '#' is a comment. Screenshots and dumps go to outDir.
//
// Commands: wait S, wait-idle [S], tap X Y, down/move/up X Y (window pixels,
// y down), tap-text TEXT, tap-image FILE, type TEXT, type-hex HEX, keys TEXT,
// key return|backspace, screenshot FILE, dump FILE, expect-text TEXT.
class ScriptPlayer {
public:
    enum class Status { Running, Waiting, Done, Failed };

    // windowHeight: the view's height in pixels, to turn script y into world y.
    ScriptPlayer(std::vector<std::string> lines, std::string outDir, float windowHeight);
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // Runs commands until the script ends or fails, or a wait-idle waits for
    // an HTTP answer (Waiting: call again later; a platform without threads
    // calls it once per animation frame).
    Status advance();
    // Runs to the end, blocking in wait-idle until answers come (for at most
    // the seconds the command gives).
    Status runToEnd();

    // Of a failed script: its line (from 1) and "command: why".
    int failedLine() const { return m_failedLine; }
    const std::string& error() const { return m_error; }

private:
    struct Current;
    std::vector<std::string> m_lines;
    std::string m_out;
    float m_height;
    size_t m_next = 0;
    std::unique_ptr<Current> m_current;
    Status m_status = Status::Running;
    int m_failedLine = 0;
    std::string m_error;
};

}  // namespace engine
