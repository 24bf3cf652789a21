/*
 * Converts a value held in the variant m_data to the type a caller asks for. Each scalar
 * conversion visits the variant with a set of lambdas, and kinds without a lambda of their own
 * fall to a neutral result, so a mismatch is not reported. The assignments are built to survive a
 * source that lives inside the list being replaced.
 */
#include "engine/core/Value.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// asValueVector returns a reference, so it needs a list that outlives the call when the value
// holds none.
const ValueVector kEmptyVector;

// Shortest text that reads back as the same number; a value that came from a
// float reads back as that float (0.1f gives "0.1", not 0.100000001...).
std::string floatText(double v) {
    // True when going through float loses nothing; the loop then needs to match only as a float.
    // 1234567 fails at 6 digits ("1.23457e+06") and stops at 7 with "1234567". 17 digits are
    // enough for any double.
    const bool single = static_cast<double>(static_cast<float>(v)) == v;
    char buf[64];
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (single ? std::strtof(buf, nullptr) == static_cast<float>(v) : std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// Stops at the first character that does not fit: "12px" gives 12, "px" gives 0.
long leadingNumber(const std::string& s) { return std::strtol(s.c_str(), nullptr, 10); }

// Joins lambdas into one overload set for std::visit. On an equally good match a plain lambda
// beats the const auto& one, which therefore catches only the remaining kinds.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

// A moved-from variant keeps its old kind, so the source is reset to be truly empty.
Value::Value(Value&& o) noexcept : m_data(std::move(o.m_data)) { o.m_data = std::monostate(); }

// Covers cases such as v = v.asValueVector()[0]. If the copy throws, the old value is still whole.
Value& Value::operator=(const Value& o) {
    if (this == &o) return *this;
    // Copy first: o may live inside our own list.
    Value copy(o);
    m_data = std::move(copy.m_data);
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this == &o) return *this;
    // Take o out first: replacing our list may destroy it.
    Value taken(std::move(o));
    m_data = std::move(taken.m_data);
    return *this;
}

bool Value::asBool() const {
    return std::visit(Overloaded{[](bool v) { return v; }, [](int v) { return v != 0; },
                                 [](double v) { return v != 0; },
                                 [](const std::string& v) { return v == "true" || leadingNumber(v) != 0; },
                                 [](const auto&) { return false; }},
                      m_data);
}

// Doubles are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
int Value::asInt() const {
    return std::visit(Overloaded{[](bool v) { return v ? 1 : 0; }, [](int v) { return v; },
                                 [](double v) { return static_cast<int>(v); },
                                 [](const std::string& v) { return static_cast<int>(leadingNumber(v)); },
                                 [](const auto&) { return 0; }},
                      m_data);
}

float Value::asFloat() const {
    return std::visit(Overloaded{[](bool v) { return v ? 1.0f : 0.0f; }, [](int v) { return static_cast<float>(v); },
                                 [](double v) { return static_cast<float>(v); },
                                 [](const std::string& v) { return std::strtof(v.c_str(), nullptr); },
                                 [](const auto&) { return 0.0f; }},
                      m_data);
}

std::string Value::asString() const {
    return std::visit(Overloaded{[](bool v) { return std::string(v ? "true" : "false"); },
                                 [](int v) { return std::to_string(v); }, [](double v) { return floatText(v); },
                                 [](const std::string& v) { return v; }, [](const auto&) { return std::string(); }},
                      m_data);
}

// The reference points into this value, so changing or destroying the value ends its use.
const ValueVector& Value::asValueVector() const {
    const ValueVector* list = std::get_if<ValueVector>(&m_data);
    return list ? *list : kEmptyVector;
}

}  // namespace engine
