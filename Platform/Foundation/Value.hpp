#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class Value;
using Data = std::vector<std::uint8_t>;
using ValueArray = std::vector<Value>;
using ValueDictionary = std::map<std::string, Value>;

// A point in time as seconds since 2001-01-01 00:00:00 UTC, the reference date of
// property lists, kept as a double like the platform's date.
struct Date {
    double timeIntervalSinceReferenceDate = 0;

    static constexpr double referenceDateUnixOffset = 978307200.0;

    static Date now();
    static Date fromUnix(double secondsSince1970) { return { secondsSince1970 - referenceDateUnixOffset }; }
    double timeIntervalSince1970() const { return timeIntervalSinceReferenceDate + referenceDateUnixOffset; }
    double timeIntervalSince(Date other) const
    {
        return timeIntervalSinceReferenceDate - other.timeIntervalSinceReferenceDate;
    }
    auto operator<=>(const Date&) const = default;
};

// The dynamic value that stands for the platform's "any" values: property-list objects,
// JSON values, user-information entries. Booleans, integers and doubles stay apart.
class Value {
public:
    // `unsignedInteger` holds only what `integer` cannot: whole numbers above 2^63 − 1.
    enum class Kind { null, boolean, integer, real, string, data, date, array, dictionary, unsignedInteger };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool value)
        : m_storage(value)
    {
    }
    Value(int value)
        : m_storage(static_cast<std::int64_t>(value))
    {
    }
    Value(long value)
        : m_storage(static_cast<std::int64_t>(value))
    {
    }
    Value(long long value)
        : m_storage(static_cast<std::int64_t>(value))
    {
    }
    Value(unsigned value)
        : m_storage(static_cast<std::int64_t>(value))
    {
    }
    Value(unsigned long value)
        : m_storage(unsignedStorage(value))
    {
    }
    Value(unsigned long long value)
        : m_storage(unsignedStorage(value))
    {
    }
    Value(double value)
        : m_storage(value)
    {
    }
    Value(const char* value)
        : m_storage(std::string(value))
    {
    }
    Value(std::string value)
        : m_storage(std::move(value))
    {
    }
    Value(std::string_view value)
        : m_storage(std::string(value))
    {
    }
    Value(Data value)
        : m_storage(std::move(value))
    {
    }
    Value(Date value)
        : m_storage(value)
    {
    }
    Value(ValueArray value)
        : m_storage(std::move(value))
    {
    }
    Value(ValueDictionary value)
        : m_storage(std::move(value))
    {
    }

    // `value` with its text, data, array or dictionary moved to storage that its copies share rather than
    // copy; a non-const accessor first gives the value a copy of its own. Other kinds are kept as they are.
    static Value sharing(Value value);

    Kind kind() const
    {
        constexpr Kind shared[] = { Kind::string, Kind::data, Kind::array, Kind::dictionary };
        auto index = m_storage.index();
        return index < sharedIndex ? static_cast<Kind>(index) : shared[index - sharedIndex];
    }
    bool isNull() const { return kind() == Kind::null; }
    bool isBool() const { return kind() == Kind::boolean; }
    bool isInteger() const { return kind() == Kind::integer; }
    bool isReal() const { return kind() == Kind::real; }
    bool isUnsignedInteger() const { return kind() == Kind::unsignedInteger; }
    bool isNumber() const { return isInteger() || isReal() || isUnsignedInteger(); }
    bool isString() const { return kind() == Kind::string; }
    bool isData() const { return kind() == Kind::data; }
    bool isDate() const { return kind() == Kind::date; }
    bool isArray() const { return kind() == Kind::array; }
    bool isDictionary() const { return kind() == Kind::dictionary; }

    // Exact accessors: a value of another kind gives nothing.
    std::optional<bool> boolValue() const;
    std::optional<std::int64_t> integerValue() const;
    std::optional<double> realValue() const;
    // A whole number from 0 to 2^64 − 1, of either integer kind.
    std::optional<std::uint64_t> unsignedIntegerValue() const;
    const std::string* stringValue() const { return held<std::string>(); }
    const Data* dataValue() const { return held<Data>(); }
    Data* dataValue() { return owned<Data>(); }
    std::optional<Date> dateValue() const;
    const ValueArray* arrayValue() const { return held<ValueArray>(); }
    ValueArray* arrayValue() { return owned<ValueArray>(); }
    const ValueDictionary* dictionaryValue() const { return held<ValueDictionary>(); }
    ValueDictionary* dictionaryValue() { return owned<ValueDictionary>(); }

    // Numeric reading as the platform's number object allows: integers and doubles convert,
    // a double converts to an integer only when it is whole and in range.
    std::optional<double> numberAsDouble() const;
    std::optional<std::int64_t> numberAsInteger() const;

    // Dictionary member, or nullptr when this is not a dictionary or the key is absent.
    const Value* find(const std::string& key) const;

    // Description in the platform's style, for logs.
    std::string description() const;

    // Equal kinds and contents, whether shared or not.
    bool operator==(const Value& other) const;

private:
    template <typename T> using Shared = std::shared_ptr<const T>;
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date, ValueArray,
        ValueDictionary, std::uint64_t, Shared<std::string>, Shared<Data>, Shared<ValueArray>, Shared<ValueDictionary>>;
    static constexpr std::size_t sharedIndex = 10;

    template <typename T> const T* held() const
    {
        if (auto* value = std::get_if<T>(&m_storage))
            return value;
        auto* shared = std::get_if<Shared<T>>(&m_storage);
        return shared ? shared->get() : nullptr;
    }
    template <typename T> T* owned()
    {
        if (auto* shared = std::get_if<Shared<T>>(&m_storage))
            m_storage = T(**shared);
        return std::get_if<T>(&m_storage);
    }

    // Numbers that fit stay signed, so that equal numbers compare equal whatever made them.
    static Storage unsignedStorage(unsigned long long value)
    {
        if (value <= static_cast<unsigned long long>(INT64_MAX))
            return static_cast<std::int64_t>(value);
        return static_cast<std::uint64_t>(value);
    }

    Storage m_storage;
};

// The shortest decimal text that reads back to the same double ("0.1", "1e+16", "3"); "nan",
// "inf" and "-inf" for the special values.
std::string shortestText(double value);

} // namespace platform
