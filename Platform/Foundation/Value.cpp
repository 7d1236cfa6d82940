/*
 * Implements the out-of-line parts of Value, of its sorted-vector dictionary and of its keys, plus
 * a formatter that gives a double's shortest text that reads back to the same double. A
 * ValueDictionary keeps its members in one vector sorted by key text. place finds where a key is
 * or would go, and findText, atText, eraseText and the header's try_emplace all go through it, so
 * the order holds as long as keys are not changed in place. Value's accessors read either an owned
 * or a shared alternative of a kind, so sharing changes how a value is stored but not what
 * equality, description or find see.
 */
#include "Platform/Foundation/Value.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace platform {

DictionaryKey::DictionaryKey()
{
    // Every empty key shares one text, which lasts: a default key takes nothing from the heap and counts
    // nothing, and static objects' destructors may still make keys.
    static const auto* empty = new std::string;
    // The aliasing constructor with an empty owner gives a pointer with no control block, so the
    // string is never deleted and copies touch no count.
    m_text = std::shared_ptr<const std::string>(std::shared_ptr<const void>(), empty);
}

std::ostream& operator<<(std::ostream& out, const DictionaryKey& key)
{
    return out << key.view();
}

ValueDictionary::ValueDictionary(std::initializer_list<value_type> members)
{
    // try_emplace keeps the first of equal keys, so {{"a", 1}, {"a", 2}} holds a = 1; a list
    // already in key order only appends through place's fast path.
    m_members.reserve(members.size());
    for (const auto& member : members)
        try_emplace(member.first, member.second);
}

ValueDictionary ValueDictionary::fromMembers(std::vector<value_type> members)
{
    // Sorted once rather than placed one by one, so that a reader's dictionary costs n log n whatever
    // the order of its keys; most writers write them in order, which is checked first.
    auto before = [](const value_type& a, const value_type& b) { return a.first.view() < b.first.view(); };
    ValueDictionary dictionary;
    // The test is >=, so this finds any pair that is not strictly ascending; with none, the keys
    // are both sorted and distinct and the vector is taken as it is.
    if (std::adjacent_find(members.begin(), members.end(),
            [](const value_type& a, const value_type& b) { return a.first.view() >= b.first.view(); })
        == members.end()) {
        dictionary.m_members = std::move(members);
        return dictionary;
    }
    // A stable sort keeps equal keys in their given order, so the last one written ends its run,
    // which the loop below relies on.
    std::stable_sort(members.begin(), members.end(), before);
    if (members.empty())
        return dictionary;
    // Of equal keys the last stands, moved over the first.
    auto kept = members.begin();
    // kept marks the last member kept, and a run of one key keeps overwriting that slot. Trace:
    // [a1, a2, b] moves a2 over a1, then b to the second slot, and the erase leaves [a2, b].
    for (auto member = std::next(members.begin()); member != members.end(); ++member) {
        if (member->first.view() != kept->first.view())
            ++kept;
        if (kept != member)
            *kept = std::move(*member);
    }
    members.erase(std::next(kept), members.end());
    dictionary.m_members = std::move(members);
    return dictionary;
}

ValueDictionary::iterator ValueDictionary::place(std::string_view key)
{
    // Most dictionaries are built in their keys' order: after the last is tried first.
    if (m_members.empty() || m_members.back().first.view() < key)
        return m_members.end();
    // Example: with members "a" and "c", key "b" gives c's position, where try_emplace inserts,
    // and key "d" takes the fast path to end. A key equal to the last member falls through to here
    // and is found.
    return std::lower_bound(m_members.begin(), m_members.end(), key,
        [](const value_type& member, std::string_view wanted) { return member.first.view() < wanted; });
}

ValueDictionary::iterator ValueDictionary::findText(std::string_view key)
{
    auto at = place(key);
    // place may stop at a member with a larger key, so the text is compared to tell a found member
    // from an insertion point.
    return at != m_members.end() && at->first.view() == key ? at : m_members.end();
}

Value& ValueDictionary::atText(std::string_view key)
{
    auto found = findText(key);
    if (found == m_members.end())
        throw std::out_of_range("no member of the key " + std::string(key));
    return found->second;
}

std::size_t ValueDictionary::eraseText(std::string_view key)
{
    auto found = findText(key);
    if (found == m_members.end())
        return 0;
    // Erasing shifts the later members down, which keeps them sorted; a key occurs at most once,
    // so the count is 0 or 1.
    m_members.erase(found);
    return 1;
}

Date Date::now()
{
    using namespace std::chrono;
    // The clock's time since the Unix epoch as fractional seconds, which fromUnix shifts to the
    // reference date.
    auto seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return fromUnix(seconds);
}

std::optional<bool> Value::boolValue() const
{
    if (auto value = std::get_if<bool>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<std::int64_t> Value::integerValue() const
{
    if (auto value = std::get_if<std::int64_t>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<double> Value::realValue() const
{
    if (auto value = std::get_if<double>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<std::uint64_t> Value::unsignedIntegerValue() const
{
    if (auto value = std::get_if<std::uint64_t>(&m_storage))
        return *value;
    // A nonnegative signed value is accepted too, because the constructors store every number up
    // to 2^63 − 1 as signed: 5 made from an unsigned long reads back here as 5.
    if (auto value = std::get_if<std::int64_t>(&m_storage); value && *value >= 0)
        return static_cast<std::uint64_t>(*value);
    return std::nullopt;
}

std::optional<Date> Value::dateValue() const
{
    if (auto value = std::get_if<Date>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<double> Value::numberAsDouble() const
{
    if (auto value = std::get_if<std::int64_t>(&m_storage))
        return static_cast<double>(*value);
    if (auto value = std::get_if<double>(&m_storage))
        return *value;
    if (auto value = std::get_if<std::uint64_t>(&m_storage))
        return static_cast<double>(*value);
    return std::nullopt;
}

std::optional<std::int64_t> Value::numberAsInteger() const
{
    if (auto value = std::get_if<std::int64_t>(&m_storage))
        return *value;
    if (auto value = std::get_if<double>(&m_storage)) {
        if (!std::isfinite(*value) || std::trunc(*value) != *value)
            return std::nullopt;
        // The bounds are −2^63 and 2^63, both exact doubles: −2^63 fits an int64, while 2^63 is
        // one past INT64_MAX and is refused, so the cast never overflows. 3.0 gives 3; 3.5 and NaN
        // give nothing.
        if (*value < -9.2233720368547758e18 || *value >= 9.2233720368547758e18)
            return std::nullopt;
        return static_cast<std::int64_t>(*value);
    }
    return std::nullopt;
}

Value Value::sharing(Value value)
{
    // Each held object is moved into a const object behind a shared_ptr, which replaces the owned
    // alternative; the lambda's template parameter picks the matching Shared<T>.
    auto share
        = [&value]<typename T>(T& held) { value.m_storage = Shared<T>(std::make_shared<const T>(std::move(held))); };
    if (auto* text = std::get_if<std::string>(&value.m_storage))
        share(*text);
    else if (auto* data = std::get_if<Data>(&value.m_storage))
        share(*data);
    else if (auto* array = std::get_if<ValueArray>(&value.m_storage))
        share(*array);
    else if (auto* dictionary = std::get_if<ValueDictionary>(&value.m_storage))
        share(*dictionary);
    return value;
}

const void* Value::sharedStorage() const
{
    if (auto* text = std::get_if<Shared<std::string>>(&m_storage))
        return text->get();
    if (auto* data = std::get_if<Shared<Data>>(&m_storage))
        return data->get();
    if (auto* array = std::get_if<Shared<ValueArray>>(&m_storage))
        return array->get();
    if (auto* dictionary = std::get_if<Shared<ValueDictionary>>(&m_storage))
        return dictionary->get();
    return nullptr;
}

bool Value::operator==(const Value& other) const
{
    // Kinds are compared rather than variant alternatives, so a shared string equals an owned one;
    // the four container kinds compare contents through the const accessors, which read either
    // form.
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::string:
        return *stringValue() == *other.stringValue();
    case Kind::data:
        return *dataValue() == *other.dataValue();
    case Kind::array:
        return *arrayValue() == *other.arrayValue();
    case Kind::dictionary:
        return *dictionaryValue() == *other.dictionaryValue();
    case Kind::real: {
        // A stored NaN is the same value as another NaN, whatever its payload: otherwise a value
        // holding one would never equal itself, and every check of whether it changed would say yes.
        const double a = *realValue(), b = *other.realValue();
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    default:
        // Each remaining kind has one alternative, so the variant's own comparison is exact.
        return m_storage == other.m_storage;
    }
}

const Value* Value::find(const std::string& key) const
{
    auto dictionary = dictionaryValue();
    if (!dictionary)
        return nullptr;
    auto it = dictionary->find(key);
    // The const accessor is used, so a shared dictionary is searched without being copied.
    return it == dictionary->end() ? nullptr : &it->second;
}

namespace {

    void describe(const Value& value, std::ostringstream& out, int depth)
    {
        // Nesting indents four spaces per level: the array [1, "a"] at depth 0 prints "(", then "
        // 1," and "    a" on lines of their own, then ")". Strings and keys print unquoted, and a
        // date prints as its seconds since the reference date.
        std::string indent(static_cast<size_t>(depth) * 4, ' ');
        switch (value.kind()) {
        case Value::Kind::null:
            out << "<null>";
            break;
        case Value::Kind::boolean:
            out << (*value.boolValue() ? "1" : "0");
            break;
        case Value::Kind::integer:
            out << *value.integerValue();
            break;
        case Value::Kind::unsignedInteger:
            out << *value.unsignedIntegerValue();
            break;
        case Value::Kind::real:
            out << shortestText(*value.realValue());
            break;
        case Value::Kind::string:
            out << *value.stringValue();
            break;
        case Value::Kind::data:
            out << "{length = " << value.dataValue()->size() << " bytes}";
            break;
        case Value::Kind::date:
            out << shortestText(value.dateValue()->timeIntervalSinceReferenceDate);
            break;
        case Value::Kind::array: {
            out << "(\n";
            auto& array = *value.arrayValue();
            for (size_t i = 0; i < array.size(); ++i) {
                out << indent << "    ";
                describe(array[i], out, depth + 1);
                out << (i + 1 < array.size() ? ",\n" : "\n");
            }
            out << indent << ")";
            break;
        }
        case Value::Kind::dictionary: {
            out << "{\n";
            for (auto& [key, member] : *value.dictionaryValue()) {
                out << indent << "    " << key << " = ";
                describe(member, out, depth + 1);
                out << ";\n";
            }
            out << indent << "}";
            break;
        }
        }
    }

} // namespace

std::string shortestText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // The "%g" form at the least precision that reads back; to_chars and from_chars ignore the
    // process locale, which printf and strtod do not.
    char buffer[64];
    char* end = buffer;
    // Precisions 1 to 17 are tried, and the loop stops at the first whose text parses back equal;
    // 17 significant digits always read back to the same double. Example: 0.1 stops at precision 1
    // with "0.1".
    for (int precision = 1; precision <= 17; ++precision) {
        end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision).ptr;
        double back = 0;
        std::from_chars(buffer, end, back);
        if (back == value)
            break;
    }
    // %g turns to exponent form as soon as the digits run out ("9e+01" for 90); everyday
    // magnitudes read better written out.
    auto magnitude = std::fabs(value);
    // Example: 90 reads back at precision 1 as "9e+01" and, being in range, is written again in
    // fixed form as "90"; 1e16 is outside the range and stays "1e+16". Fixed form with no
    // precision is the shortest that reads back.
    if (std::find(buffer, end, 'e') != end && magnitude >= 1e-4 && magnitude < 1e16)
        end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

std::string Value::description() const
{
    std::ostringstream out;
    describe(*this, out, 0);
    return out.str();
}

} // namespace platform
