#pragma once

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Value;
using Data = std::vector<std::uint8_t>;
using ValueArray = std::vector<Value>;

// A dictionary's key: its text, held once for all the dictionaries that hold the same key (a list's many
// dictionaries of one key object hold one text between them, not a copy each).
class DictionaryKey {
public:
    DictionaryKey();
    DictionaryKey(std::string text)
        : m_text(std::make_shared<const std::string>(std::move(text)))
    {
    }
    DictionaryKey(std::string_view text)
        : DictionaryKey(std::string(text))
    {
    }
    DictionaryKey(const char* text)
        : DictionaryKey(std::string(text))
    {
    }

    // A key of a text that lasts as long as the program (a static one, never destroyed): its copies
    // share the text without counting.
    static DictionaryKey lasting(const std::string& text)
    {
        DictionaryKey key;
        key.m_text = std::shared_ptr<const std::string>(std::shared_ptr<const void>(), &text);
        return key;
    }

    const std::string& str() const { return *m_text; }
    operator const std::string&() const { return *m_text; }
    operator std::string_view() const { return *m_text; }
    std::string_view view() const { return *m_text; }
    std::size_t size() const { return m_text->size(); }
    bool empty() const { return m_text->empty(); }
    const char* data() const { return m_text->data(); }
    const char* c_str() const { return m_text->c_str(); }

    friend bool operator==(const DictionaryKey& a, const DictionaryKey& b)
    {
        return a.m_text == b.m_text || *a.m_text == *b.m_text;
    }
    friend bool operator==(const DictionaryKey& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const DictionaryKey& a, const std::string& b) { return *a.m_text == b; }
    friend bool operator==(const DictionaryKey& a, const char* b) { return a.view() == b; }
    friend auto operator<=>(const DictionaryKey& a, const DictionaryKey& b) { return a.view() <=> b.view(); }
    friend auto operator<=>(const DictionaryKey& a, std::string_view b) { return a.view() <=> b; }
    friend std::string operator+(const DictionaryKey& a, std::string_view b) { return std::string(a.view()) += b; }
    friend std::string operator+(std::string_view a, const DictionaryKey& b) { return std::string(a) += b.view(); }
    friend std::ostream& operator<<(std::ostream& out, const DictionaryKey& key);

private:
    std::shared_ptr<const std::string> m_text;
};

// A dictionary of Values by key: its members lie in one block, sorted by key, each key once. Lookups
// search; inserting anywhere but after the last member moves the members after it, so a reader of many
// members gathers them and builds the dictionary at once (`fromMembers`). The keys of its members are
// not to be changed in place.
class ValueDictionary {
public:
    using key_type = DictionaryKey;
    using mapped_type = Value;
    using value_type = std::pair<DictionaryKey, Value>;
    using size_type = std::size_t;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    ValueDictionary() = default;
    // As a map is built from them: of members of equal keys, the first.
    ValueDictionary(std::initializer_list<value_type> members);
    template <typename Iterator> ValueDictionary(Iterator first, Iterator last);
    // `members` in any order; of members of equal keys, the last one (as each assigned in turn).
    static ValueDictionary fromMembers(std::vector<value_type> members);

    iterator begin() { return m_members.begin(); }
    iterator end() { return m_members.end(); }
    const_iterator begin() const { return m_members.begin(); }
    const_iterator end() const { return m_members.end(); }
    const_iterator cbegin() const { return m_members.begin(); }
    const_iterator cend() const { return m_members.end(); }
    std::size_t size() const;
    bool empty() const;
    void clear();
    void reserve(std::size_t members);

    // Lookups take a key's text as any of the texts.
    template <typename Key> iterator find(const Key& key) { return findText(text(key)); }
    template <typename Key> const_iterator find(const Key& key) const;
    template <typename Key> bool contains(const Key& key) const;
    template <typename Key> std::size_t count(const Key& key) const { return contains(key) ? 1 : 0; }
    // Throws std::out_of_range when the key is absent.
    template <typename Key> Value& at(const Key& key) { return atText(text(key)); }
    template <typename Key> const Value& at(const Key& key) const;
    template <typename Key> std::size_t erase(const Key& key) { return eraseText(text(key)); }
    Value& operator[](DictionaryKey key);

    template <typename... Arguments> std::pair<iterator, bool> try_emplace(DictionaryKey key, Arguments&&... value);
    template <typename... Arguments> std::pair<iterator, bool> emplace(DictionaryKey key, Arguments&&... value)
    {
        return try_emplace(std::move(key), std::forward<Arguments>(value)...);
    }
    std::pair<iterator, bool> insert(value_type member);
    template <typename V> std::pair<iterator, bool> insert_or_assign(DictionaryKey key, V&& value);
    iterator erase(const_iterator member);
    iterator erase(iterator member) { return erase(const_iterator(member)); }

    bool operator==(const ValueDictionary& other) const;

private:
    static std::string_view text(std::string_view key) { return key; }
    static std::string_view text(const std::string& key) { return key; }
    static std::string_view text(const char* key) { return key; }
    static std::string_view text(const DictionaryKey& key) { return key.view(); }

    // Where a member of `key` is or would go.
    iterator place(std::string_view key);
    iterator findText(std::string_view key);
    Value& atText(std::string_view key);
    std::size_t eraseText(std::string_view key);

    std::vector<value_type> m_members;
};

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
    // The storage this value's copies share, or null when it holds its own: one object to a writer
    // that can refer to an object again.
    const void* sharedStorage() const;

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

    // Equal kinds and contents, whether shared or not. Any NaN equals any NaN (and 0.0 equals -0.0):
    // this says whether two stored values are the same, not how numbers compare.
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

template <typename Iterator> ValueDictionary::ValueDictionary(Iterator first, Iterator last)
{
    for (; first != last; ++first)
        emplace(first->first, first->second);
}

template <typename Key> ValueDictionary::const_iterator ValueDictionary::find(const Key& key) const
{
    return const_cast<ValueDictionary*>(this)->findText(text(key));
}
template <typename Key> bool ValueDictionary::contains(const Key& key) const
{
    return find(key) != end();
}
template <typename Key> const Value& ValueDictionary::at(const Key& key) const
{
    return const_cast<ValueDictionary*>(this)->atText(text(key));
}

inline std::size_t ValueDictionary::size() const
{
    return m_members.size();
}
inline bool ValueDictionary::empty() const
{
    return m_members.empty();
}
inline void ValueDictionary::clear()
{
    m_members.clear();
}
inline void ValueDictionary::reserve(std::size_t members)
{
    m_members.reserve(members);
}
inline Value& ValueDictionary::operator[](DictionaryKey key)
{
    return try_emplace(std::move(key)).first->second;
}
inline std::pair<ValueDictionary::iterator, bool> ValueDictionary::insert(value_type member)
{
    return try_emplace(std::move(member.first), std::move(member.second));
}
inline ValueDictionary::iterator ValueDictionary::erase(const_iterator member)
{
    return m_members.erase(member);
}
inline bool ValueDictionary::operator==(const ValueDictionary& other) const
{
    return m_members == other.m_members;
}

template <typename... Arguments>
std::pair<ValueDictionary::iterator, bool> ValueDictionary::try_emplace(DictionaryKey key, Arguments&&... value)
{
    auto at = place(key.view());
    if (at != m_members.end() && at->first == key)
        return { at, false };
    return { m_members.emplace(at, std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                 std::forward_as_tuple(std::forward<Arguments>(value)...)),
        true };
}

template <typename V>
std::pair<ValueDictionary::iterator, bool> ValueDictionary::insert_or_assign(DictionaryKey key, V&& value)
{
    auto at = place(key.view());
    if (at != m_members.end() && at->first == key) {
        at->second = std::forward<V>(value);
        return { at, false };
    }
    return { m_members.emplace(at, std::move(key), std::forward<V>(value)), true };
}

// The shortest decimal text that reads back to the same double ("0.1", "1e+16", "3"); "nan",
// "inf" and "-inf" for the special values.
std::string shortestText(double value);

} // namespace platform
