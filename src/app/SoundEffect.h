#pragma once
#include <string>

// Plays a sound file once as an effect, as every sound of the game is played:
// no loop, normal pitch, centred, full gain.
void playEffect(const std::string& file);
