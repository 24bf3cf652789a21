/*
 * Passes a file to the shared audio engine with fixed settings.
 */
#include "app/SoundEffect.h"

#include "engine/audio/Audio.h"

void playEffect(const std::string& file) { engine::Audio::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f); }
