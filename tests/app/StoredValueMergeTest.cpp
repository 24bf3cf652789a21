#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"
#include "app/Encription.h"
#include "app/StoredValueMerge.h"
#include "engine/files/Settings.h"

namespace {

// Two games that both read the folder's settings and then both finish a
// game before either sees the other's flush: the counts add up and the
// better best score stays, whichever flushes last. Also when the later one
// took in the other's flush just before storing a best it had judged on
// an older read.
TEST(StoredValueMerge, TwoGamesFinishingTogether) {
    struct Case {
        int startBest;  // -1: none yet
        int otherBest, ownBest;
        bool takenInFirst;
        int kept;
    } cases[] = {{-1, 9, 4, false, 9}, {-1, 4, 9, false, 9}, {3, 12, 7, false, 12},
                 {3, 7, 12, false, 12}, {3, 12, 7, true, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE("other " + std::to_string(c.otherBest) + ", own " + std::to_string(c.ownBest));
        testsupport::HeadlessEngine engine;
        StoredValueMerge::install();
        auto* store = engine::Settings::getInstance();
        const std::string key = Encription::bestScoreKey();
        store->setInt(USER_DEFAULT_CLEAR_COUNT, 2147483640);
        if (c.startBest >= 0) Encription::setValue(key, engine::Value(c.startBest));
        ASSERT_TRUE(store->flush());

        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            // Its store holds what the file holds: the flush above.
            store->setInt(USER_DEFAULT_CLEAR_COUNT, store->getInt(USER_DEFAULT_CLEAR_COUNT) + 5);
            Encription::setValue(key, engine::Value(c.otherBest));
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(other, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));

        if (c.takenInFirst) store->refresh();
        const int count = store->getInt(USER_DEFAULT_CLEAR_COUNT);
        store->setInt(USER_DEFAULT_CLEAR_COUNT, count + 1);
        Encription::setValue(key, engine::Value(c.ownBest));
        engine::Settings stored = testsupport::storedSettings();
        EXPECT_EQ(2147483646, stored.getInt(USER_DEFAULT_CLEAR_COUNT));
        EXPECT_EQ(std::to_string(c.kept), Encription::xorEncode(key, stored.getString(key)));
    }
}

}  // namespace
