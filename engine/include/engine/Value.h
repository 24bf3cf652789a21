#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

// A variant: none, bool, int, float, string, list or string map.
class Value {
public:
    enum class Type { None, Bool, Int, Float, String, Vector, Map };

    Value() = default;
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(const char* v);
    explicit Value(std::string v);
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    Value(const Value& o);
    Value(Value&& o) noexcept;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value();

    Type getType() const { return m_type; }
    bool isNull() const { return m_type == Type::None; }

    // Conversions between scalars: a string converts to int like strtol
    // (leading blanks and sign, then digits; no number gives 0), to bool as
    // "true"/non-zero; an int converts to its decimal text.
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    std::string asString() const;
    // Empty for scalars.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    void reset();
    Type m_type = Type::None;
    bool m_bool = false;
    int m_int = 0;
    double m_float = 0;
    std::string m_string;
    std::unique_ptr<ValueVector> m_vector;
    std::unique_ptr<ValueMap> m_map;
};

}  // namespace engine
