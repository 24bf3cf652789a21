#pragma once
#include <string>
#include <vector>

struct sqlite3;

namespace host {

// The local leaderboard: every posted score and the highest value reached
// for each achievement, in one SQLite file. Opened per use, so that the file
// follows the writable folder and no handle outlives a call. A file that
// cannot be opened or created leaves every operation doing nothing.
class Leaderboard {
public:
    explicit Leaderboard(const std::string& path);
    ~Leaderboard();
    Leaderboard(const Leaderboard&) = delete;
    Leaderboard& operator=(const Leaderboard&) = delete;

    bool isOpen() const { return m_db != nullptr; }

    void addScore(int score);
    // Keeps the highest value reached for each achievement and when.
    void addAchievement(const std::string& id, int value);

    struct Entry {
        int score;
        std::string date;  // "YYYY-MM-DD HH:MM:SS", local time
    };
    // The best `limit` distinct scores above zero, best first, each with the
    // date it was first reached.
    std::vector<Entry> bestScores(int limit);

    struct Achievement {
        std::string id;
        int value;
        std::string date;
    };
    std::vector<Achievement> achievements();

private:
    sqlite3* m_db = nullptr;
};

}  // namespace host
