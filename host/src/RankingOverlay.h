#pragma once
#include <vector>

#include "Leaderboard.h"
#include "host/HostTexts.h"

namespace host {

class OverlayStyle;

// The ranking overlay's name among the overlay's children.
constexpr const char* kRankingOverlayName = "host.ranking";

// Shows the best scores and the achievements over the running scene in a
// panel like the game's own dialogs, until the player taps anywhere (the
// tap reaches nothing behind it). Achievements are listed in the order of
// texts.achievements: one reached is bright with its date, one not yet
// reached is dim.
void showRankingOverlay(const OverlayStyle& style, const HostTexts& texts, const std::vector<Leaderboard::Entry>& scores,
                        const std::vector<Leaderboard::Achievement>& reached);

}  // namespace host
