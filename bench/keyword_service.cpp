// Requests a second that the local keyword service answers on loopback, with
// one and with eight clients at once. items_per_second is the figure to read.
//   KeepAlive:     each client keeps its connection open between requests.
//   NewConnection: a fresh connection per request.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../tests/keywords/ServiceProcess.h"

namespace {

int g_port = 0;

const std::vector<std::string>& paths() {
    // 東京, 林檎, コーヒー (known) and one word the data does not hold.
    static const std::vector<std::string> p = {
        "/keyword?word=%E6%9D%B1%E4%BA%AC&mode=rss&ie=utf8",
        "/keyword?word=%E6%9E%97%E6%AA%8E&mode=rss&ie=utf8",
        "/keyword?word=%E3%82%B3%E3%83%BC%E3%83%92%E3%83%BC&mode=rss&ie=utf8",
        "/keyword?word=%E3%81%AA%E3%81%84%E3%81%93%E3%81%A8%E3%81%B0&mode=rss&ie=utf8",
    };
    return p;
}

void lookups(benchmark::State& state, bool keepAlive) {
    httplib::Client client("127.0.0.1", g_port);
    client.set_keep_alive(keepAlive);
    client.set_url_encode(false);
    size_t i = static_cast<size_t>(state.thread_index()) * 7;
    for (auto _ : state) {
        const auto res = client.Get(paths()[i++ % paths().size()].c_str());
        if (!res || res->status != 200) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(res->body.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_KeywordLookup_KeepAlive(benchmark::State& state) { lookups(state, true); }
void BM_KeywordLookup_NewConnection(benchmark::State& state) { lookups(state, false); }

BENCHMARK(BM_KeywordLookup_KeepAlive)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_KeywordLookup_NewConnection)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ServiceProcess service;
    std::string error;
    if (!service.start("/dev/null", error)) {
        std::fprintf(stderr, "cannot start the keyword service: %s\n", error.c_str());
        return 1;
    }
    g_port = service.port();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return service.stop() == 0 ? 0 : 1;
}
