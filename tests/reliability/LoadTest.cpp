// A long game stays flat: the cost of a word and the memory held do not grow
// with the length of the chain (the full 10,000-word figures come from the
// long-game benchmark).
#include <gtest/gtest.h>
#include <time.h>

#include "LongGame.h"

using namespace reliability;

namespace {

// AddressSanitizer keeps freed memory in quarantine, up to 256 MiB: there the
// resident size follows how much the run has freed so far, not what it holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeMeansHeld = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentSizeMeansHeld = false;
#else
constexpr bool kResidentSizeMeansHeld = true;
#endif
#else
constexpr bool kResidentSizeMeansHeld = true;
#endif

}  // namespace

TEST(Load, AThousandWordsStayFlat) {
    LongGame game(1000, 160, 284);
    // The game plays on this thread alone: its processor time is what a word
    // costs, whatever else the machine runs meanwhile (wall time would count
    // the other work that happens to share the cores in one window).
    auto cpuMilliseconds = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    auto timed = [&](int until) {
        const double start = cpuMilliseconds();
        EXPECT_TRUE(game.playUntil(until, 10)) << "stopped at " << game.accepted();
        return cpuMilliseconds() - start;
    };
    timed(100);  // warm: textures, sounds, the first table rows
    const double early = timed(300) / 200;
    const double memoryEarly = LongGame::heldMiB();
    timed(800);
    const double late = timed(1000) / 200;
    const double memoryLate = LongGame::heldMiB();
    std::printf("per word: %.3f ms at 100-300, %.3f ms at 800-1000; memory held %.1f MiB -> %.1f MiB\n", early, late,
                memoryEarly, memoryLate);
    EXPECT_EQ(1000, game.accepted());
    EXPECT_LT(late, 2.0 * early + 0.5) << "a word costs more the longer the chain";
    if (kResidentSizeMeansHeld) {
        EXPECT_LT(memoryLate - memoryEarly, 8.0) << "memory grows with the chain";
    }
}
