#pragma once

// How the game's stored values meet when two games on one folder both
// changed them: finished games are added up, the best score is the larger.
// The other keys are the player's choices: the later one stands.
class StoredValueMerge {
public:
    static void install();
};
