// The keyword service against nginx serving the same answer bytes as a
// static file: both pinned to the same single core, wrk on other cores, at
// 1, 8, 64, 256 and 1,024 kept-alive connections and at 8 connections that
// each make one request. Prints a table of requests a second, the ratio to
// nginx and the 99th percentile latency, and the resident memory of both.
//
// Those levels keep every connection busy, so the server runs flat out and
// a request waits for the others ahead of it: the mean latency is the
// number of connections over the requests a second (256 connections at
// 100,000 a second wait 2.56 ms). What a request costs while the core has
// room to spare shows in the paced levels: each connection asks again
// 0 to 20 ms (10 ms on average) after its answer, far below what one core
// serves.
//
//   bench_keyword_service_vs_nginx [--seconds S] [--server-core N] [--wrk-cores A-B]
//                                  [--benchmark_repetitions=N]
//
// With repetitions the table gives the median of each figure.
// Needs nginx (nginx-light) and wrk; by default the server gets the last
// core and wrk the two before it. Not part of the tests.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/keywords/RawClient.h"
#include "../tests/keywords/ServiceProcess.h"

namespace fs = std::filesystem;

namespace {

struct Figures {
    double requestsPerSecond = 0;
    double p99Ms = 0;
    std::string errors;
};

struct Setup {
    int seconds = 5;
    int serverCore = -1;
    int wrkFirst = -1, wrkLast = -1;
    int servicePort = 0, nginxPort = 0;
    std::string dir; // scratch files
    std::string path = "/keyword?word=%E6%9D%B1%E4%BA%AC&mode=rss&ie=utf8";
    std::map<std::string, std::vector<Figures>> results; // "service/64", "nginx/8-close"
};
Setup g;

void pinSelf(int first, int last) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = first; c <= last; ++c) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
}

std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

double toMs(const std::string& value) {
    const double v = std::atof(value.c_str());
    if (value.find("us") != std::string::npos) return v / 1000;
    if (value.find("ms") != std::string::npos) return v;
    if (value.find('s') != std::string::npos) return v * 1000;
    return v;
}

// One load: how many connections, kept alive or not, and how long each
// waits after an answer before it asks again (0: not at all).
struct Level {
    int connections;
    bool keepAlive;
    int paceMs = 0;

    std::string key() const {
        return std::to_string(connections) + (keepAlive ? "" : "-close") +
               (paceMs ? "-paced" + std::to_string(paceMs) : "");
    }
    std::string label() const {
        std::string text = std::to_string(connections) + (keepAlive ? " keep-alive" : " new connection each");
        if (paceMs) text += ", one request each " + std::to_string(paceMs) + " ms on average";
        return text;
    }
};

Figures wrk(int port, const Level& level) {
    const int threads = std::min(level.connections, g.wrkLast - g.wrkFirst + 1);
    std::ostringstream cmd;
    cmd << "wrk -t" << threads << " -c" << level.connections << " -d" << g.seconds << "s --latency"
        << (level.keepAlive ? "" : " -H 'Connection: close'");
    if (level.paceMs) {
        const std::string script = g.dir + "/pace" + std::to_string(level.paceMs) + ".lua";
        // A random wait of the given mean, so that the connections do not
        // all ask in the same instant.
        std::ofstream(script) << "function delay() return math.random(0, " << 2 * level.paceMs << ") end\n";
        cmd << " -s '" << script << "'";
    }
    cmd << " 'http://127.0.0.1:" << port << g.path << "' 2>&1";
    const std::string out = run(cmd.str());
    Figures f;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "Requests/sec:") f.requestsPerSecond = std::atof(second.c_str());
        if (first == "99%") f.p99Ms = toMs(second);
        if (first == "Non-2xx" || first == "Socket") f.errors += line + " ";
    }
    return f;
}

void measure(benchmark::State& state, const std::string& target, const Level& level) {
    const int port = target == "service" ? g.servicePort : g.nginxPort;
    Figures f;
    for (auto _ : state) {
        f = wrk(port, level);
        state.SetIterationTime(g.seconds);
    }
    state.counters["req_per_s"] = f.requestsPerSecond;
    state.counters["p99_ms"] = f.p99Ms;
    if (!f.errors.empty()) state.SetLabel(f.errors);
    g.results[target + "/" + level.key()].push_back(f);
}

// The median of the repetitions (--benchmark_repetitions=N), each figure on its own.
Figures median(std::vector<Figures> runs) {
    Figures m;
    if (runs.empty()) return m;
    auto middle = [&](double Figures::*field) {
        std::sort(runs.begin(), runs.end(), [&](const Figures& a, const Figures& b) { return a.*field < b.*field; });
        return runs[runs.size() / 2].*field;
    };
    m.requestsPerSecond = middle(&Figures::requestsPerSecond);
    m.p99Ms = middle(&Figures::p99Ms);
    return m;
}

long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// nginx's master and its worker.
long nginxResidentKiB(pid_t master) {
    long total = residentKiB(master);
    std::ifstream children("/proc/" + std::to_string(master) + "/task/" + std::to_string(master) + "/children");
    for (pid_t child; children >> child;) total += residentKiB(child);
    return total;
}

bool parseCores(const char* text, int& first, int& last) {
    return std::sscanf(text, "%d-%d", &first, &last) == 2 && first <= last;
}

} // namespace

int main(int argc, char** argv) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    g.serverCore = cores - 1;
    g.wrkFirst = std::max(0, cores - 3);
    g.wrkLast = std::max(0, cores - 2);
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) g.seconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--server-core") && i + 1 < argc) g.serverCore = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--wrk-cores") && i + 1 < argc && parseCores(argv[i + 1], g.wrkFirst, g.wrkLast)) ++i;
        else rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (run("command -v wrk nginx /usr/sbin/nginx").find("wrk") == std::string::npos) {
        std::fprintf(stderr, "needs wrk and nginx (scripts/setup installs them)\n");
        return 1;
    }

    const fs::path dir = fs::temp_directory_path() / ("solochain-bench-nginx-" + std::to_string(::getpid()));
    fs::create_directories(dir / "www");
    fs::create_directories(dir / "tmp");
    g.dir = dir.string();

    // Both servers inherit the one core; wrk gets the others.
    pinSelf(g.serverCore, g.serverCore);
    ServiceProcess service;
    std::string error;
    if (!service.start("/dev/null", error)) {
        std::fprintf(stderr, "cannot start the keyword service: %s\n", error.c_str());
        return 1;
    }
    g.servicePort = service.port();
    RawClient probe;
    probe.connect(g.servicePort);
    probe.send(lookupRequest("%E6%9D%B1%E4%BA%AC"));
    const RawAnswer answer = probe.read();
    probe.close();
    std::ofstream(dir / "www" / "keyword", std::ios::binary) << answer.body;

    g.nginxPort = service.port() + 1;
    for (int p = 20000 + ::getpid() % 20000;; ++p) {
        RawClient c;
        if (!c.connect(p)) {
            g.nginxPort = p;
            break;
        }
    }
    std::ofstream(dir / "nginx.conf")
        << "worker_processes 1;\ndaemon off;\npid " << (dir / "nginx.pid").string() << ";\nerror_log "
        << (dir / "error.log").string() << ";\nevents { worker_connections 8192; }\nhttp {\n  access_log off;\n"
        << "  default_type \"application/rss+xml; charset=utf-8\";\n  keepalive_requests 100000000;\n"
        << "  client_body_temp_path " << (dir / "tmp").string() << ";\n  proxy_temp_path " << (dir / "tmp").string()
        << ";\n  fastcgi_temp_path " << (dir / "tmp").string() << ";\n  uwsgi_temp_path " << (dir / "tmp").string()
        << ";\n  scgi_temp_path " << (dir / "tmp").string() << ";\n  server {\n    listen 127.0.0.1:" << g.nginxPort
        << ";\n    root " << (dir / "www").string() << ";\n  }\n}\n";
    const std::string config = (dir / "nginx.conf").string();
    const std::string prefix = dir.string() + "/";
    const char* nginxArgv[] = {"nginx", "-p", prefix.c_str(), "-c", config.c_str(), nullptr};
    pid_t nginx = -1;
    if (posix_spawnp(&nginx, "nginx", nullptr, nullptr, const_cast<char**>(nginxArgv), environ) != 0) {
        std::fprintf(stderr, "cannot start nginx\n");
        return 1;
    }
    pinSelf(g.wrkFirst, g.wrkLast);
    bool nginxUp = false;
    for (int i = 0; i < 100 && !nginxUp; ++i) {
        RawClient c;
        nginxUp = c.connect(g.nginxPort) && c.send(lookupRequest("%E6%9D%B1%E4%BA%AC")) && c.read().body == answer.body;
        if (!nginxUp) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!nginxUp) {
        std::fprintf(stderr, "nginx does not serve the answer on port %d:\n%s\n", g.nginxPort,
                     run("cat '" + (dir / "error.log").string() + "'").c_str());
        ::kill(nginx, SIGQUIT);
        return 1;
    }

    const Level levels[] = {{1, true},   {8, true},  {64, true},      {256, true},
                            {1024, true}, {8, false}, {64, true, 10}, {256, true, 10}};
    for (const Level& l : levels) {
        for (const char* target : {"service", "nginx"}) {
            const std::string name = std::string("wrk/") + target + "/" + l.key();
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
                measure(s, target, l);
            })->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n| connections | service req/s | nginx req/s | ratio | service p99 | nginx p99 |\n"
                "|---|---|---|---|---|---|\n");
    for (const Level& l : levels) {
        const Figures s = median(g.results["service/" + l.key()]);
        const Figures n = median(g.results["nginx/" + l.key()]);
        std::printf("| %s | %.0f | %.0f | %.2fx | %.2f ms | %.2f ms |\n", l.label().c_str(), s.requestsPerSecond,
                    n.requestsPerSecond,
                    n.requestsPerSecond > 0 ? s.requestsPerSecond / n.requestsPerSecond : 0.0, s.p99Ms, n.p99Ms);
    }
    std::printf("\nresident memory: service %ld KiB (all keyword data loaded), nginx worker and master %ld KiB\n",
                residentKiB(service.pid()), nginxResidentKiB(nginx));
    ::kill(nginx, SIGQUIT);
    ::waitpid(nginx, nullptr, 0);
    service.stop();
    fs::remove_all(dir);
    return 0;
}
