// Laying out long text: a word with no break in it, and a rules text of many
// lines, each in a box the width of the rules dialog. Goal: linear, so 1,000
// times the text costs at most 1,200 times the time, and 100,000 characters
// lay out within 100 ms. Each is run five times and its median compared: a
// short text's layout takes microseconds, and one run of it follows the
// machine's other work.
#include <string>

#include "BenchSupport.h"
#include "engine/core/Ref.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/opentype/mplus/Mplus2-Medium.otf";
constexpr float kBoxWidth = 500;

std::string repeated(const std::string& piece, long characters, int bytesPerCharacter) {
    std::string s;
    while (static_cast<long>(s.size()) < characters * bytesPerCharacter) s += piece;
    return s.substr(0, static_cast<size_t>(characters * bytesPerCharacter));
}

// Sets the text anew each time (two texts in turn, so that each set lays out).
void layOut(benchmark::State& state, const std::string& a, const std::string& b) {
    bench::Screen screen;
    const engine::Ref<engine::Label> label = engine::Label::create("", kFont, 32, engine::Size(kBoxWidth, 0));
    bool flip = false;
    for (auto _ : state) {
        label->setText((flip = !flip) ? a : b);
        benchmark::DoNotOptimize(label->getLines().size());
    }
    state.counters["lines"] = static_cast<double>(label->getLines().size());
}

void latinWord(benchmark::State& state) {
    const long n = state.range(0);
    layOut(state, std::string(static_cast<size_t>(n), 'w'), std::string(static_cast<size_t>(n), 'm'));
}
BENCHMARK(latinWord)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5);

void kanaWord(benchmark::State& state) {
    const long n = state.range(0);
    layOut(state, repeated("あ", n, 3), repeated("ん", n, 3));
}
BENCHMARK(kanaWord)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5);

void rulesText(benchmark::State& state) {
    const long n = state.range(0);
    const std::string ja = "・読みが「ん」で終わることばを入れるとゲームオーバー。一度使ったことばは使えません。";
    const std::string en = "- Words not in the dictionary are looked up online. There is no time limit. ";
    layOut(state, repeated(ja, n, 3), repeated(en, n, 1));
}
BENCHMARK(rulesText)->Arg(80)->Arg(80000)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter({
        {"latin word, 100000 / 100 characters", "latinWord/100000/repeats:5", "latinWord/100/repeats:5"},
        {"kana word, 100000 / 100 characters", "kanaWord/100000/repeats:5", "kanaWord/100/repeats:5"},
        {"rules text, 80000 / 80 characters", "rulesText/80000/repeats:5", "rulesText/80/repeats:5"},
    });
    return bench::runBenchmarks(argc, argv, reporter);
}
