#pragma once
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;

// One value of the kinds the game and the event log pass around: nothing, a
// boolean, an integer, a number, a string, or a list of values.
class Value {
public:
    // In the order of the alternatives below.
    enum class Type { None, Bool, Int, Float, String, Vector };

    Value() = default;
    explicit Value(bool v) : m_data(v) {}
    explicit Value(int v) : m_data(v) {}
    explicit Value(float v) : m_data(static_cast<double>(v)) {}
    explicit Value(double v) : m_data(v) {}
    explicit Value(const char* v) : m_data(std::string(v ? v : "")) {}
    explicit Value(std::string v) : m_data(std::move(v)) {}
    explicit Value(ValueVector v) : m_data(std::move(v)) {}
    Value(const Value& o) = default;
    // A moved-from value holds nothing.
    Value(Value&& o) noexcept;
    // Safe when o lives inside this value's own list.
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;

    Type getType() const { return static_cast<Type>(m_data.index()); }

    // Conversions between scalars: a string converts to int like strtol
    // (leading blanks and sign, then digits; no number gives 0), to bool as
    // "true"/non-zero; an int converts to its decimal text.
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    std::string asString() const;
    // Empty for scalars.
    const ValueVector& asValueVector() const;

    bool operator==(const Value& o) const { return m_data == o.m_data; }
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    std::variant<std::monostate, bool, int, double, std::string, ValueVector> m_data;
};

}  // namespace engine
