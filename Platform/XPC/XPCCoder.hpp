#pragma once

#include "Platform/Foundation/Value.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The domain of the link's own errors (refused archives, malformed messages, transport failures).
inline constexpr const char* XPCErrorDomain = "XPCErrorDomain";

class XPCKeyedArchiver;
class XPCKeyedUnarchiver;

// An object that crosses the link by secure keyed coding. The archive names the class by
// `className()`; the receiver builds it only when that name is both allowed by the interface and
// registered with XPCClassRegistry.
class XPCSecureCoding {
public:
    virtual ~XPCSecureCoding() = default;
    virtual std::string className() const = 0;
    virtual void encode(XPCKeyedArchiver& coder) const = 0;
};

// Writes the keyed values of one object.
class XPCKeyedArchiver {
public:
    void encodeBool(bool value, const std::string& key) { m_values[key] = value; }
    void encodeInteger(std::int64_t value, const std::string& key) { m_values[key] = static_cast<long long>(value); }
    void encodeDouble(double value, const std::string& key) { m_values[key] = value; }
    void encodeString(const std::string& value, const std::string& key) { m_values[key] = value; }
    void encodeData(const Data& value, const std::string& key) { m_values[key] = value; }

    const ValueDictionary& values() const { return m_values; }

    // The archive of `object`: its class name and its keyed values.
    static Value archivedValue(const XPCSecureCoding& object);

private:
    ValueDictionary m_values;
};

// Reads the keyed values of one object. A missing key reads as the zero value of its type; a key
// holding a value of another type throws platform::Error (the archive is refused).
class XPCKeyedUnarchiver {
public:
    explicit XPCKeyedUnarchiver(ValueDictionary values)
        : m_values(std::move(values))
    {
    }

    bool containsValue(const std::string& key) const { return m_values.count(key) != 0; }
    bool decodeBool(const std::string& key) const;
    std::int64_t decodeInteger(const std::string& key) const;
    double decodeDouble(const std::string& key) const;
    std::string decodeString(const std::string& key) const;
    Data decodeData(const std::string& key) const;

    // Builds the object an archive describes, its values moved to the class's factory rather than
    // copied. Throws platform::Error (domain "XPCCoder") when the archive is malformed, its class is not
    // in `allowedClasses` or not registered; nothing of the class is constructed in those cases.
    static std::shared_ptr<XPCSecureCoding> unarchivedObject(
        Value archive, const std::vector<std::string>& allowedClasses);

private:
    const Value* find(const std::string& key) const;
    ValueDictionary m_values;
};

// Classes that may be built from archives, by name.
class XPCClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<XPCSecureCoding>(const XPCKeyedUnarchiver&)>;

    // Registers (or replaces) the factory for a class name. Thread-safe.
    static void registerClass(const std::string& className, Factory factory);
    static bool isRegistered(const std::string& className);
    static Factory factory(const std::string& className);
};

} // namespace platform
