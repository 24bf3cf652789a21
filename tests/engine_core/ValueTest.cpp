/*
 * Checks how a Value converts between kinds, when two are equal, and that a list can be replaced
 * by one of its own elements. Conversions run from a table holding the expected integer, boolean
 * and text for each stored value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"

using namespace engine;

namespace {

struct Conversion {
    Value value;
    int asInt;
    bool asBool;
    std::string asString;
};

TEST(ValueTest, ScalarsConvertAsStoredTextIsRead) {
    // Text "true" is true as a boolean yet 0 as an integer, so asBool() can't be derived from
    // asInt(). A list converts like an empty value.
    const std::vector<Conversion> cases = {
        {Value(" -42 points"), -42, true, " -42 points"},  // leading blanks and sign, then digits
        {Value("+7"), 7, true, "+7"},
        {Value("no number"), 0, false, "no number"},
        {Value("true"), 0, true, "true"},
        {Value(""), 0, false, ""},
        {Value(123), 123, true, "123"},
        {Value(0), 0, false, "0"},
        {Value(true), 1, true, "true"},
        {Value(0.1f), 0, true, "0.1"},  // a float reads back as that float
        {Value(2.5), 2, true, "2.5"},
        {Value(), 0, false, ""},
        {Value(ValueVector{Value(1)}), 0, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.asInt(), c.asInt) << c.asString;
        EXPECT_EQ(c.value.asBool(), c.asBool) << c.asString;
        EXPECT_EQ(c.value.asString(), c.asString);
    }
    EXPECT_EQ(Value("12").getType(), Value::Type::String);
    EXPECT_NE(Value("12"), Value(12)) << "equal only with the same kind";
    EXPECT_TRUE(Value(7).asValueVector().empty());
}

TEST(ValueTest, AListTakesAnElementOfItselfIntact) {
    Value list(ValueVector{Value(ValueVector{Value("inner"), Value(2)}), Value(3)});
    list = list.asValueVector()[0];  // copied from inside the list it replaces
    EXPECT_EQ(list, Value(ValueVector{Value("inner"), Value(2)}));

    Value nested(ValueVector{Value(ValueVector{Value("a")})});
    // The cast drops const so that the move assignment is chosen; it must take the element out
    // before freeing the list that holds it.
    nested = std::move(const_cast<Value&>(nested.asValueVector()[0]));
    EXPECT_EQ(nested, Value(ValueVector{Value("a")}));
}

}  // namespace
