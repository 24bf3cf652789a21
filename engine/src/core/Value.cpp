#include "engine/Value.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

// Shortest text that reads back as the same number; a value that came from a
// float reads back as that float (0.1f gives "0.1", not 0.100000001...).
std::string floatText(double v) {
    const bool single = static_cast<double>(static_cast<float>(v)) == v;
    char buf[64];
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (single ? std::strtof(buf, nullptr) == static_cast<float>(v) : std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}
}  // namespace

Value::Value(bool v) : m_type(Type::Bool), m_bool(v) {}
Value::Value(int v) : m_type(Type::Int), m_int(v) {}
Value::Value(float v) : m_type(Type::Float), m_float(v) {}
Value::Value(double v) : m_type(Type::Float), m_float(v) {}
Value::Value(const char* v) : m_type(Type::String), m_string(v ? v : "") {}
Value::Value(std::string v) : m_type(Type::String), m_string(std::move(v)) {}
Value::Value(ValueVector v) : m_type(Type::Vector), m_vector(new ValueVector(std::move(v))) {}
Value::Value(ValueMap v) : m_type(Type::Map), m_map(new ValueMap(std::move(v))) {}

Value::Value(const Value& o) { *this = o; }

Value::Value(Value&& o) noexcept { *this = std::move(o); }

Value& Value::operator=(const Value& o) {
    if (this == &o) return *this;
    // Copy first: o may live inside our own list or map.
    Value copy;
    copy.m_type = o.m_type;
    copy.m_bool = o.m_bool;
    copy.m_int = o.m_int;
    copy.m_float = o.m_float;
    copy.m_string = o.m_string;
    if (o.m_vector) copy.m_vector.reset(new ValueVector(*o.m_vector));
    if (o.m_map) copy.m_map.reset(new ValueMap(*o.m_map));
    return *this = std::move(copy);
}

Value& Value::operator=(Value&& o) noexcept {
    if (this == &o) return *this;
    m_type = o.m_type;
    m_bool = o.m_bool;
    m_int = o.m_int;
    m_float = o.m_float;
    m_string = std::move(o.m_string);
    m_vector = std::move(o.m_vector);
    m_map = std::move(o.m_map);
    o.reset();
    return *this;
}

Value::~Value() = default;

void Value::reset() {
    m_type = Type::None;
    m_bool = false;
    m_int = 0;
    m_float = 0;
    m_string.clear();
    m_vector.reset();
    m_map.reset();
}

bool Value::asBool() const {
    switch (m_type) {
    case Type::Bool: return m_bool;
    case Type::Int: return m_int != 0;
    case Type::Float: return m_float != 0;
    case Type::String: return m_string == "true" || std::strtol(m_string.c_str(), nullptr, 10) != 0;
    default: return false;
    }
}

int Value::asInt() const {
    switch (m_type) {
    case Type::Bool: return m_bool ? 1 : 0;
    case Type::Int: return m_int;
    case Type::Float: return static_cast<int>(m_float);
    case Type::String: return static_cast<int>(std::strtol(m_string.c_str(), nullptr, 10));
    default: return 0;
    }
}

float Value::asFloat() const {
    switch (m_type) {
    case Type::Bool: return m_bool ? 1.0f : 0.0f;
    case Type::Int: return static_cast<float>(m_int);
    case Type::Float: return static_cast<float>(m_float);
    case Type::String: return std::strtof(m_string.c_str(), nullptr);
    default: return 0;
    }
}

std::string Value::asString() const {
    switch (m_type) {
    case Type::Bool: return m_bool ? "true" : "false";
    case Type::Int: return std::to_string(m_int);
    case Type::Float: return floatText(m_float);
    case Type::String: return m_string;
    default: return {};
    }
}

const ValueVector& Value::asValueVector() const { return m_vector ? *m_vector : kEmptyVector; }

const ValueMap& Value::asValueMap() const { return m_map ? *m_map : kEmptyMap; }

bool Value::operator==(const Value& o) const {
    if (m_type != o.m_type) return false;
    switch (m_type) {
    case Type::None: return true;
    case Type::Bool: return m_bool == o.m_bool;
    case Type::Int: return m_int == o.m_int;
    case Type::Float: return m_float == o.m_float;
    case Type::String: return m_string == o.m_string;
    case Type::Vector: return asValueVector() == o.asValueVector();
    case Type::Map: return asValueMap() == o.asValueMap();
    }
    return false;
}

}  // namespace engine
