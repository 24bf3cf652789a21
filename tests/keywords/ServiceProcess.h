#pragma once
// Runs the built keyword service as a child process on a free loopback port,
// its stderr (the request log) going to a file. Shared by the tests and the
// benchmark.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

class ServiceProcess {
public:
    static std::string binary() { return std::string(SOLOCHAIN_BINARY_DIR) + "/tools/keywords/solochain-keywords"; }

    ServiceProcess() = default;
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;
    ~ServiceProcess() { stop(); }

    // Starts the service with `--port 0` and waits (at most 10 s) for its
    // "listening on ADDR:PORT" line. Returns false with `error` set on failure.
    bool start(const std::string& logFile, std::string& error, std::vector<std::string> extraArgs = {}) {
        int out[2];
        if (::pipe(out) != 0) return fail(error, "pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> args = {binary(), "--port", "0"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_stdout = out[0];
        if (rc != 0) {
            m_pid = -1;
            return fail(error, "cannot start " + binary());
        }

        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{m_stdout, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return fail(error, "no 'listening on' line within 10 s");
            char buf[256];
            const ssize_t n = ::read(m_stdout, buf, sizeof buf);
            if (n <= 0) return fail(error, "the service ended before listening (see " + logFile + ")");
            line.append(buf, static_cast<size_t>(n));
        }
        line.resize(line.find('\n'));
        const std::string prefix = "listening on 127.0.0.1:";
        if (line.compare(0, prefix.size(), prefix) != 0) return fail(error, "unexpected first line: " + line);
        m_port = std::stoi(line.substr(prefix.size()));
        return m_port > 0 || fail(error, "bad port in: " + line);
    }

    // Sends SIGTERM and waits for the exit; returns the exit status, or -1
    // when the child did not exit normally (or was not running), -2 when it
    // had not ended within `timeoutMs` (it is then killed).
    int stop(int timeoutMs = 30000) {
        if (m_stdout >= 0) {
            ::close(m_stdout);
            m_stdout = -1;
        }
        if (m_pid <= 0) return -1;
        ::kill(m_pid, SIGTERM);
        return waitExit(timeoutMs);
    }

    int waitExit(int timeoutMs) {
        if (m_pid <= 0) return -1;
        const pid_t pid = m_pid;
        m_pid = -1;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (done < 0) return -1;
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -2;
            }
            ::usleep(5000);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void signal(int number) const {
        if (m_pid > 0) ::kill(m_pid, number);
    }
    pid_t pid() const { return m_pid; }
    int port() const { return m_port; }

private:
    bool fail(std::string& error, const std::string& why) {
        error = why;
        stop();
        return false;
    }

    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_port = 0;
};
