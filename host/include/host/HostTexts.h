#pragma once
#include <string>
#include <vector>

namespace host {

// An achievement as the ranking overlay names it.
struct AchievementTitle {
    std::string id;     // the id the game posts
    std::string title;  // what the player reads
};

// The words the desktop host shows, in the player's language; the game
// supplies them.
struct HostTexts {
    std::string rankingTitle;       // heading of the best scores
    std::string noScores;           // in place of the scores while there are none
    std::string achievementsTitle;  // heading of the achievements
    std::string close;              // caption of the overlay's close button
    std::string sharedAt;           // before the folder a shared picture was saved in
    std::string shareFailed;        // the picture could not be saved
    std::string messageCopied;      // the share message is on the clipboard
    std::vector<AchievementTitle> achievements;  // in the order shown
};

}  // namespace host
