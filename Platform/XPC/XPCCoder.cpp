/*
 * Turns an object into an archive Value and back again. Archiving runs the object's encode against
 * a fresh archiver and pairs its keyed values with the class name. Unarchiving checks the
 * archive's shape, then that the name is in the caller's allowed list, then that a factory is
 * registered under it. Only then does it hand the values to that factory. The registry is a single
 * process-wide map from name to factory, guarded by one mutex.
 */
#include "Platform/XPC/XPCCoder.hpp"

#include "Platform/Foundation/Error.hpp"

#include <algorithm>
#include <map>
#include <mutex>

namespace platform {

namespace {

    constexpr const char* kClassKey = "class";
    constexpr const char* kValuesKey = "values";

    // Shared by every registration and lookup in the process; every access to `factories` holds
    // `mutex`.
    struct Registry {
        std::mutex mutex;
        std::map<std::string, XPCClassRegistry::Factory> factories;
    };

    Registry& registry()
    {
        // A function-local static is built on first call, so registering from any translation
        // unit's start-up code never meets an unbuilt map.
        static Registry instance;
        return instance;
    }

    // Every decode and unarchive failure throws through here. Being noreturn lets the decoders end
    // without a return after it.
    [[noreturn]] void refuse(const std::string& message)
    {
        throw Error::withDescription(XPCErrorDomain, 1, message);
    }

} // namespace

Value XPCKeyedArchiver::archivedValue(const XPCSecureCoding& object)
{
    XPCKeyedArchiver archiver;
    object.encode(archiver);
    // For example, encodeInteger(3, "n") on class "Point" gives {"class": "Point", "values": {"n":
    // 3}}.
    return ValueDictionary { { kClassKey, object.className() }, { kValuesKey, archiver.values() } };
}

const Value* XPCKeyedUnarchiver::find(const std::string& key) const
{
    auto it = m_values.find(key);
    // Null lets each decoder tell a missing key, which reads as zero, from a key of the wrong
    // type, which throws.
    return it == m_values.end() ? nullptr : &it->second;
}

bool XPCKeyedUnarchiver::decodeBool(const std::string& key) const
{
    auto* value = find(key);
    if (!value)
        return false;
    if (auto result = value->boolValue())
        return *result;
    refuse("The value for key \"" + key + "\" is not a Boolean");
}

std::int64_t XPCKeyedUnarchiver::decodeInteger(const std::string& key) const
{
    auto* value = find(key);
    if (!value)
        return 0;
    if (auto result = value->integerValue())
        return *result;
    refuse("The value for key \"" + key + "\" is not an integer");
}

double XPCKeyedUnarchiver::decodeDouble(const std::string& key) const
{
    auto* value = find(key);
    if (!value)
        return 0;
    if (auto result = value->numberAsDouble())
        return *result;
    refuse("The value for key \"" + key + "\" is not a number");
}

std::string XPCKeyedUnarchiver::decodeString(const std::string& key) const
{
    auto* value = find(key);
    if (!value)
        return {};
    if (auto* result = value->stringValue())
        return *result;
    refuse("The value for key \"" + key + "\" is not a string");
}

Data XPCKeyedUnarchiver::decodeData(const std::string& key) const
{
    auto* value = find(key);
    if (!value)
        return {};
    if (auto* result = value->dataValue())
        return *result;
    refuse("The value for key \"" + key + "\" is not data");
}

std::shared_ptr<XPCSecureCoding> XPCKeyedUnarchiver::unarchivedObject(
    Value archive, const std::vector<std::string>& allowedClasses)
{
    auto* className = archive.find(kClassKey);
    auto* values = archive.find(kValuesKey);
    // Both keys must be present and of the right type before the class name is trusted for any
    // lookup.
    if (!className || !className->stringValue() || !values || !values->dictionaryValue())
        refuse("The archive is not a keyed object archive");
    // A copy: taking the values below gives the archive storage of its own.
    const std::string name = *className->stringValue();
    // The allowed list is checked before the registry, so a registered class outside the list is
    // never built.
    if (std::find(allowedClasses.begin(), allowedClasses.end(), name) == allowedClasses.end())
        refuse("The class \"" + name + "\" is not allowed here");
    auto factory = XPCClassRegistry::factory(name);
    if (!factory)
        refuse("The class \"" + name + "\" is not known to this process");
    // The archive is this function's own: its values go to the factory as they are, not copied.
    auto& ownValues = *archive.dictionaryValue()->at(kValuesKey).dictionaryValue();
    // The unarchiver is a temporary that lives only for the factory call, so a factory must copy
    // out what it keeps.
    auto object = factory(XPCKeyedUnarchiver(std::move(ownValues)));
    if (!object)
        refuse("The class \"" + name + "\" refused the archive");
    return object;
}

void XPCClassRegistry::registerClass(const std::string& className, Factory factory)
{
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    // operator[] replaces any earlier factory under the same name: the last registration wins.
    state.factories[className] = std::move(factory);
}

bool XPCClassRegistry::isRegistered(const std::string& className)
{
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    return state.factories.count(className) != 0;
}

XPCClassRegistry::Factory XPCClassRegistry::factory(const std::string& className)
{
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    auto it = state.factories.find(className);
    // Returned by value so the caller runs it outside the lock; it is empty when the name is
    // unknown.
    return it == state.factories.end() ? nullptr : it->second;
}

} // namespace platform
