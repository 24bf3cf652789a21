#pragma once
#include <string>

#include "engine/core/Value.h"

class WordController {
public:
    // Every reading stored for the word, in the order the database gives them.
    static engine::ValueVector getWordFurigana(std::string word);
};
