#include <gtest/gtest.h>

#include <string>

#include "BuildSettings.h"
#include "TestSupport.h"
#include "app/Encription.h"
#include "engine/files/Settings.h"

namespace {

TEST(XorEncode, RoundTripAndKeyReuse) {
    const std::string key = "AB";
    const std::string text = "\x01\x02\x03";
    const std::string coded = Encription::xorEncode(key, text);
    ASSERT_EQ(3u, coded.size());
    EXPECT_EQ('A' ^ 1, coded[0]);
    EXPECT_EQ('B' ^ 2, coded[1]);
    EXPECT_EQ('A' ^ 3, coded[2]);  // position == key length: the key starts over
    EXPECT_EQ(text, Encription::xorEncode(key, coded));
    EXPECT_EQ("", Encription::xorEncode(key, ""));
    EXPECT_EQ("abc", Encription::xorEncode("", "abc"));  // no key, no change (and no crash)
}

TEST(ScrambledBestScore, StoredBytesAndReadBack) {
    testsupport::HeadlessEngine engine;
    const std::string key = Encription::bestScoreKey();
    ASSERT_EQ(std::string(settings::kBestScoreKey), key);
    ASSERT_EQ(33u, key.size());

    EXPECT_EQ(0, Encription::getValue(key, engine::Value(0)).asInt());  // nothing stored yet

    Encription::setValue(key, engine::Value(123));
    const std::string stored = engine::Settings::getInstance()->getString(key);
    ASSERT_EQ(3u, stored.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<char>("123"[i] ^ key[i]), stored[i]);
        EXPECT_GE(static_cast<unsigned char>(stored[i]), 0x60);
        EXPECT_LE(static_cast<unsigned char>(stored[i]), 0x7F);
    }
    const engine::Value back = Encription::getValue(key, engine::Value(0));
    EXPECT_EQ(engine::Value::Type::String, back.getType());
    EXPECT_EQ("123", back.asString());

    // The write was flushed: a fresh load of the store sees it.
    EXPECT_EQ(stored, testsupport::storedSettings().getString(key));

    // A long negative score reuses the key and keeps its length.
    Encription::setValue(key, engine::Value(-2147483647));
    EXPECT_EQ(11u, engine::Settings::getInstance()->getString(key).size());
    EXPECT_EQ("-2147483647", Encription::getValue(key, engine::Value(0)).asString());

    // An empty text form leaves an empty entry, which reads as the default.
    Encription::setValue(key, engine::Value(""));
    EXPECT_TRUE(engine::Settings::getInstance()->hasKey(key));
    EXPECT_EQ(7, Encription::getValue(key, engine::Value(7)).asInt());
}

}  // namespace
