// Two replicas of the keyword service behind haproxy, under a steady load
// of lookups: one replica is killed outright, and the balancer's health
// checks and retries keep every lookup answered.
#include <gtest/gtest.h>
#include <spawn.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "RawClient.h"
#include "ServiceProcess.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kHaproxy = "/usr/sbin/haproxy";

} // namespace

TEST(Failover, KillingOneReplicaLosesNoLookup) {
    if (::access(kHaproxy, X_OK) != 0) GTEST_SKIP() << kHaproxy << " is not installed (scripts/setup installs it)";
    // The process id keeps simultaneous runs apart; the removal clears what an earlier process
    // with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("solochain-failover-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ServiceProcess replicas[2];
    std::string error;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(replicas[i].start((dir / ("replica" + std::to_string(i) + ".log")).string(), error)) << error;

    const int port = freePort();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before haproxy reads it. Two failed checks, 200 ms apart, take a server out; until then a
    // failed lookup is retried, and "redispatch 1" lets each retry go to the other replica.
    std::ofstream(dir / "haproxy.cfg")
        << "global\n  maxconn 2000\n"
           "defaults\n  mode http\n  timeout connect 500ms\n  timeout client 10s\n  timeout server 2s\n"
           "  retries 3\n  option redispatch 1\n  retry-on conn-failure empty-response response-timeout\n"
           "frontend lookups\n  bind 127.0.0.1:" << port << "\n  default_backend replicas\n"
           "backend replicas\n  balance roundrobin\n"
           "  option httpchk GET /keyword?word=health&mode=rss&ie=utf8\n  http-check expect status 200\n"
           "  default-server inter 200ms fall 2 rise 2\n"
           "  server a 127.0.0.1:" << replicas[0].port() << " check\n"
           "  server b 127.0.0.1:" << replicas[1].port() << " check\n";
    const std::string config = (dir / "haproxy.cfg").string();
    // -db keeps haproxy in the foreground, so the spawned pid is the process that is later
    // signalled and reaped.
    const char* argv[] = {kHaproxy, "-db", "-q", "-f", config.c_str(), nullptr};
    pid_t balancer = -1;
    ASSERT_EQ(posix_spawn(&balancer, kHaproxy, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Waits for the exit so that no zombie remains; the reset to -1 makes a further call do
    // nothing.
    auto stopBalancer = [&] {
        if (balancer > 0) {
            ::kill(balancer, SIGTERM);
            ::waitpid(balancer, nullptr, 0);
            balancer = -1;
        }
    };
    // Up to 200 tries with 20 ms pauses, at least 4 s when all fail. Only a 200 to a real lookup
    // counts, which shows a replica answering behind the balancer and not just an open port.
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i) {
        RawClient probe;
        up = probe.connect(port) && probe.send(lookupRequest("%E6%9D%B1%E4%BA%AC")) && probe.read(1000).status == 200;
        if (!up) std::this_thread::sleep_for(20ms);
    }
    // Has to come before the assertion, which returns from the test on failure and would leave
    // haproxy running.
    if (!up) stopBalancer();
    ASSERT_TRUE(up) << "haproxy did not answer on port " << port;

    std::atomic<bool> running{true};
    std::atomic<int> answered{0}, failed{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t) {
        clients.emplace_back([&] {
            RawClient c;
            while (running) {
                if (c.fd() < 0 && !c.connect(port)) {
                    ++failed;
                    std::this_thread::sleep_for(5ms);
                    continue;
                }
                // A failed send gives an empty answer, which has no reading and so counts as
                // failed below. A 200 without the furigana element fails too.
                const RawAnswer a = c.send(lookupRequest("%E6%9E%97%E6%AA%8E")) ? c.read(3000) : RawAnswer{};
                if (a.status == 200 && a.body.find("<hatena:furigana>") != std::string::npos) {
                    ++answered;
                } else {
                    ++failed;
                    // Dropping the connection keeps a late answer from being read as the reply to
                    // the next lookup.
                    c.close();
                }
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    std::this_thread::sleep_for(1s);
    // Read before the signal, so lookups in flight at the kill count towards the second half.
    const int beforeKill = answered;
    // SIGKILL cannot be caught, so the replica gets no chance to finish its open answers.
    replicas[0].signal(SIGKILL);
    std::this_thread::sleep_for(2s);
    running = false;
    // The clients end before the balancer does; otherwise its shutdown would show up as failed
    // lookups.
    for (auto& c : clients) c.join();
    stopBalancer();
    replicas[0].waitExit(1000);

    std::printf("failover: %d lookups answered (%d before the kill), %d failed\n", answered.load(), beforeKill,
                failed.load());
    // These minimums, about 13 lookups per client, keep the zero-failure check from passing
    // without real load in both halves.
    EXPECT_GT(beforeKill, 100);
    EXPECT_GT(answered - beforeKill, 100) << "the surviving replica did not take over";
    EXPECT_EQ(failed, 0);
    fs::remove_all(dir);
}
