/*
 * Reads and writes the XML property-list format. `read` checks the bytes with the checked XML
 * reader under size, depth and element limits, and requires exactly one value element inside
 * `<plist>`. `convert` then walks that element with an explicit stack of `Container` frames
 * instead of recursion, counting objects and open containers against `PropertyListLimits`. Leaf
 * elements go through `leafValue`, which parses integer, real, data and date text. `write` emits
 * the header, and `writeValue` recurses over the value tree to print tab-indented elements,
 * escaping strings through `appendEscaped`. `dateText` and `dateFromText` convert between seconds
 * since 2001-01-01 and ISO-style UTC text.
 */
#include "Platform/Foundation/Detail/XMLPropertyList.hpp"

#include "Platform/Foundation/Base64.hpp"
#include "Platform/Foundation/CheckedXML.hpp"
#include "Platform/Foundation/Detail/PropertyListLimits.hpp"
#include "Platform/Foundation/PropertyList.hpp"

#include <pugixml.hpp>
#include <unicode/utf8.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform::detail::XMLPropertyList {

namespace {

    constexpr std::int64_t kSecondsPerDay = 86400;
    // 2001-01-01 as days since 1970-01-01.
    constexpr std::int64_t kReferenceDay = 11323;

    // Text of an element: its character data and CDATA sections, joined. A key or a leaf holds text
    // only; elements inside one would be lost.
    std::string textOf(const pugi::xml_node& element)
    {
        // Comments and processing instructions are neither elements nor text, so they are skipped
        // without error.
        if (element.find_child([](const pugi::xml_node& child) { return child.type() == pugi::node_element; }))
            throw propertyListFormatError();
        std::string text;
        for (auto child : element.children())
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                text += child.value();
        return text;
    }

    bool isBlank(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isBlank(text.back()))
            text.remove_suffix(1);
        return text;
    }

    Value integerFromText(std::string_view text)
    {
        text = trimmed(text);
        // The sign is taken before the hex prefix, so "-0x10" reads as -16 and "+0x10" as 16.
        bool negative = !text.empty() && text.front() == '-';
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            text.remove_prefix(1);
        int base = 10;
        // Needs more than two characters, so a bare "0x" stays base 10, and from_chars then stops
        // at the 'x' and is refused.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        }
        std::uint64_t magnitude = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
        if (text.empty() || error != std::errc {} || end != text.data() + text.size())
            throw propertyListFormatError(); // not a number, or beyond 64 bits
        // A non-negative number becomes an unsigned value, so the full 64-bit unsigned range
        // reads, even for small numbers.
        if (!negative)
            return Value(static_cast<unsigned long long>(magnitude));
        // The lowest allowed magnitude beyond the signed maximum is 2^63: "-9223372036854775808"
        // passes, 0 - magnitude wraps to 2^63, and the cast gives the smallest int64.
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
            throw propertyListFormatError();
        return Value(static_cast<long long>(0 - magnitude));
    }

    Value realFromText(std::string_view text)
    {
        text = trimmed(text);
        if (text == "+infinity" || text == "infinity" || text == "+inf")
            return Value(std::numeric_limits<double>::infinity());
        if (text == "-infinity")
            return Value(-std::numeric_limits<double>::infinity());
        // from_chars takes no leading plus, so one is dropped here; other inf and nan spellings,
        // such as "-inf" or "nan", are left to from_chars.
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        double number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (text.empty() || error != std::errc {} || end != text.data() + text.size())
            throw propertyListFormatError();
        return Value(number);
    }

    Value dataFromText(std::string_view text)
    {
        std::string compact;
        compact.reserve(text.size());
        // Base64 text in a list is usually split across indented lines, so every blank is dropped
        // before decoding.
        for (char c : text)
            if (!isBlank(c))
                compact += c;
        auto data = Base64::decode(compact);
        if (!data)
            throw propertyListFormatError();
        return Value(std::move(*data));
    }

    // A leaf element's value; throws for anything that is not one.
    Value leafValue(const pugi::xml_node& element)
    {
        if (element.find_child([](const pugi::xml_node& child) { return child.type() == pugi::node_element; }))
            throw propertyListFormatError(); // even <true/> and <false/>
        std::string_view name = element.name();
        if (name == "string")
            return Value(textOf(element));
        if (name == "integer")
            return integerFromText(textOf(element));
        if (name == "real")
            return realFromText(textOf(element));
        // The text of `<true>` or `<false>` is never looked at, only the element's name.
        if (name == "true" || name == "false")
            return Value(name == "true");
        if (name == "data")
            return dataFromText(textOf(element));
        if (name == "date") {
            // Blanks around the date are trimmed here because `dateFromText` accepts only the
            // exact form.
            auto seconds = dateFromText(trimmed(textOf(element)));
            if (!seconds)
                throw propertyListFormatError();
            // A well-formed date outside the range raises its own error, not the format error.
            if (!isDateInRange(*seconds))
                throw propertyListDateRangeError();
            return Value(Date { *seconds });
        }
        throw propertyListFormatError();
    }

    // Skips text, comments and other non-element nodes; a null start or no element left gives a
    // null node.
    pugi::xml_node nextElement(pugi::xml_node node)
    {
        while (node && node.type() != pugi::node_element)
            node = node.next_sibling();
        return node;
    }

    // One frame of `convert`'s stack: an open array or dictionary, its cursor into its member
    // elements, and the values gathered so far.
    struct Container {
        pugi::xml_node next; // the next member element, or nothing when done
        bool isDictionary = false;
        ValueArray array;
        // A dictionary's members in the document's order, sorted into it when it closes.
        std::vector<ValueDictionary::value_type> members;
        // The key of the member being built, held while a nested container for it is open and
        // moved out when that value is added.
        std::string key;
    };

    Value convert(pugi::xml_node element)
    {
        std::size_t objects = 0;
        // Counts every value element, leaf or container, but not keys; it returns false for a leaf
        // and leaves `container` untouched.
        auto open = [&](pugi::xml_node node, Container& container) {
            if (++objects > PropertyListLimits::maximumObjects)
                throw propertyListFormatError();
            std::string_view name = node.name();
            if (name != "array" && name != "dict")
                return false;
            container = Container {};
            container.isDictionary = name == "dict";
            container.next = nextElement(node.first_child());
            return true;
        };
        Container root;
        // A list whose only value is a leaf needs no stack.
        if (!open(element, root))
            return leafValue(element);
        std::vector<Container> stack;
        stack.push_back(std::move(root));
        for (;;) {
            // Taken anew on each turn, since the push at the end of the last turn may have moved
            // the frames.
            auto& current = stack.back();
            // No member left: the frame's value is finished and is handed to its parent, or
            // returned when the stack is empty.
            if (!current.next) {
                Value finished = current.isDictionary ? Value(ValueDictionary::fromMembers(std::move(current.members)))
                                                      : Value(std::move(current.array));
                stack.pop_back();
                if (stack.empty())
                    return finished;
                auto& parent = stack.back();
                // The parent's key was set before this child was pushed, and nested frames keep
                // their own keys, so it is still the key for this value.
                if (parent.isDictionary)
                    parent.members.emplace_back(std::move(parent.key), std::move(finished));
                else
                    parent.array.push_back(std::move(finished));
                continue;
            }
            pugi::xml_node member = current.next;
            if (current.isDictionary) {
                // In a dictionary each member starts with `<key>`; a value with no key before it
                // is refused.
                if (std::string_view(member.name()) != "key")
                    throw propertyListFormatError();
                current.key = textOf(member);
                member = nextElement(member.next_sibling());
                if (!member)
                    throw propertyListFormatError(); // a key without a value
            }
            // The cursor moves past the member before a child is opened, so the parent resumes
            // after it once the child closes.
            current.next = nextElement(member.next_sibling());
            Container child;
            if (!open(member, child)) {
                Value value = leafValue(member);
                if (current.isDictionary)
                    current.members.emplace_back(std::move(current.key), std::move(value));
                else
                    current.array.push_back(std::move(value));
                continue;
            }
            // With the root frame counted, at most `maximumDepth` containers are open at once; the
            // one that would exceed that throws.
            if (stack.size() >= static_cast<std::size_t>(PropertyListLimits::maximumDepth))
                throw propertyListFormatError();
            stack.push_back(std::move(child));
        }
    }

    // Text as XML character data. Text that is not UTF-8, and characters no XML reader accepts (the
    // control characters but tab, line feed and carriage return; U+FFFE and U+FFFF), cannot be
    // written: the binary format keeps them. A carriage return is written as a reference, since a
    // reader turns a raw one into a line feed.
    void appendEscaped(std::string& out, std::string_view text)
    {
        const auto length = static_cast<std::int32_t>(text.size());
        for (std::int32_t at = 0; at < length;) {
            const std::int32_t start = at;
            UChar32 c = 0;
            // Advances `at` past one code point and sets `c` negative for an ill-formed sequence.
            U8_NEXT(text.data(), at, length, c);
            if (c < 0)
                throw propertyListWriteError("text is not UTF-8");
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
                throw propertyListWriteError(
                    "text holds a control character, which the XML format cannot hold; use the binary format");
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            // `>` is escaped too, so "]]>" never appears raw in character data.
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                // Every other character is copied as its original bytes, so multi-byte characters
                // pass through unchanged.
                out.append(text.substr(std::size_t(start), std::size_t(at - start)));
            }
        }
    }

    void writeValue(const Value& value, std::string& out, int depth)
    {
        // Matches the reader's limit: containers at depths 0 to `maximumDepth` - 1 are written,
        // and one deeper throws; leaves one level below are still allowed.
        if (depth >= PropertyListLimits::maximumDepth && (value.isArray() || value.isDictionary()))
            throw propertyListWriteError("nesting too deep");
        std::string indent(static_cast<std::size_t>(depth), '\t');
        out += indent;
        switch (value.kind()) {
        case Value::Kind::null:
            throw propertyListWriteError("null values cannot be written");
        case Value::Kind::boolean:
            out += *value.boolValue() ? "<true/>\n" : "<false/>\n";
            return;
        case Value::Kind::integer:
            // Signed and unsigned integers are both written in decimal; `integerFromText` reads an
            // unsigned one back as unsigned.
            out += "<integer>" + std::to_string(*value.integerValue()) + "</integer>\n";
            return;
        case Value::Kind::unsignedInteger:
            out += "<integer>" + std::to_string(*value.unsignedIntegerValue()) + "</integer>\n";
            return;
        case Value::Kind::real: {
            double number = *value.realValue();
            // These spellings read back: "+infinity" and "-infinity" through `realFromText`'s own
            // checks, and "nan" through from_chars.
            std::string text = std::isnan(number) ? "nan"
                : std::isinf(number)              ? (number > 0 ? "+infinity" : "-infinity")
                                                  : shortestText(number);
            out += "<real>" + text + "</real>\n";
            return;
        }
        case Value::Kind::date: {
            // `dateText` drops the fraction, so a written date reads back floored to the whole
            // second.
            auto text = dateText(value.dateValue()->timeIntervalSinceReferenceDate);
            if (!text)
                throw propertyListWriteError("a date outside the years 1 to 9999");
            out += "<date>" + *text + "</date>\n";
            return;
        }
        case Value::Kind::data:
            out += "<data>" + Base64::encode(*value.dataValue()) + "</data>\n";
            return;
        case Value::Kind::string:
            out += "<string>";
            appendEscaped(out, *value.stringValue());
            out += "</string>\n";
            return;
        case Value::Kind::array:
            // Empty containers are written self-closed, which the reader treats as a container
            // with no members.
            if (value.arrayValue()->empty()) {
                out += "<array/>\n";
                return;
            }
            out += "<array>\n";
            for (auto& item : *value.arrayValue())
                writeValue(item, out, depth + 1);
            out += indent + "</array>\n";
            return;
        case Value::Kind::dictionary:
            if (value.dictionaryValue()->empty()) {
                out += "<dict/>\n";
                return;
            }
            out += "<dict>\n";
            for (auto& [key, item] : *value.dictionaryValue()) {
                // A key sits one tab deeper than its `<dict>`, at the same depth as its value,
                // which is written with depth + 1.
                out += indent + "\t<key>";
                appendEscaped(out, key);
                out += "</key>\n";
                writeValue(item, out, depth + 1);
            }
            out += indent + "</dict>\n";
            return;
        }
    }

} // namespace

std::optional<std::string> dateText(double secondsSinceReferenceDate)
{
    using namespace std::chrono;
    // Whole seconds: the format's other readers cannot read a fraction, and refuse the whole file for
    // one. Binary lists keep the fraction.
    double whole = std::floor(secondsSinceReferenceDate);
    if (!isDateInRange(whole))
        return std::nullopt;
    auto seconds = static_cast<std::int64_t>(whole);
    // Rounds the day count down for negative seconds, so `secondOfDay` always falls in 0 to 86399;
    // for example, -1 gives day -1 and second 86399, which is "2000-12-31T23:59:59Z".
    std::int64_t dayCount
        = seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    std::int64_t secondOfDay = seconds - dayCount * kSecondsPerDay;
    // Day count since 1970 turned into a civil date by std::chrono's proleptic Gregorian calendar.
    year_month_day date { sys_days { days { kReferenceDay + dayCount } } };
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(secondOfDay / 3600),
        static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
    return std::string(buffer);
}

std::optional<double> dateFromText(std::string_view text)
{
    using namespace std::chrono;
    // Reads exactly `digits` characters as one int; fails when the text is too short or from_chars
    // does not take all of them.
    auto number = [&](std::size_t& position, std::size_t digits, int& into) {
        if (position + digits > text.size())
            return false;
        auto [end, error] = std::from_chars(text.data() + position, text.data() + position + digits, into);
        if (error != std::errc {} || end != text.data() + position + digits)
            return false;
        position += digits;
        return true;
    };
    auto expect = [&](std::size_t& position, char c) {
        if (position >= text.size() || text[position] != c)
            return false;
        ++position;
        return true;
    };
    std::size_t position = 0;
    // A leading minus makes the year negative; the year still has exactly four digits after it.
    bool negativeYear = !text.empty() && text.front() == '-';
    if (negativeYear)
        ++position;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!number(position, 4, year) || !expect(position, '-') || !number(position, 2, month) || !expect(position, '-')
        || !number(position, 2, day) || !expect(position, 'T') || !number(position, 2, hour) || !expect(position, ':')
        || !number(position, 2, minute) || !expect(position, ':') || !number(position, 2, second))
        return std::nullopt;
    double fraction = 0;
    // An optional fraction of seconds: a dot and at least one digit, parsed together as a decimal
    // such as ".5".
    if (position < text.size() && text[position] == '.') {
        std::size_t start = position;
        ++position;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9')
            ++position;
        if (position == start + 1)
            return std::nullopt;
        std::from_chars(text.data() + start, text.data() + position, fraction);
    }
    // The text must end right after a single 'Z'; offsets and trailing characters are refused.
    if (position + 1 != text.size() || text[position] != 'Z')
        return std::nullopt;
    year_month_day date { std::chrono::year { negativeYear ? -year : year }, std::chrono::month(unsigned(month)),
        std::chrono::day(unsigned(day)) };
    // A second of 60 is let through and counts like the next minute's first second, so "23:59:60"
    // equals the next day's "00:00:00".
    if (!date.ok() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    // For example, 2001-01-02 gives a day count of 1 and a result of 86400 seconds.
    std::int64_t dayCount = sys_days(date).time_since_epoch().count() - kReferenceDay;
    return static_cast<double>(dayCount * kSecondsPerDay + hour * 3600 + minute * 60 + second) + fraction;
}

Value read(const std::uint8_t* bytes, std::size_t size)
{
    pugi::xml_document document;
    CheckedXMLOptions reading;
    reading.maximumSize = PropertyList::maximumSize;
    // What the writer writes: <plist>, the containers, and a value inside the innermost one.
    reading.maximumDepth = PropertyListLimits::maximumDepth + 2;
    // Character data made only of blanks is kept: such a string is a value.
    reading.keepBlankText = true;
    // Each object is an element, and so is each dictionary member's key and the <plist> around them: a
    // list past the objects' limit by more than that is refused before its tree is built. The limit
    // itself is kept as the values are made.
    reading.maximumElements = 2 * PropertyListLimits::maximumObjects + 1;
    try {
        // The checked reader's refusal keeps its description but becomes the property-list format
        // error.
        readCheckedXML(std::string_view(reinterpret_cast<const char*>(bytes), size), document, reading);
    } catch (const Error& refusal) {
        throw propertyListFormatError(refusal.localizedDescription());
    }
    auto root = document.document_element();
    // The root must be `<plist>`; its attributes, such as the version, are not checked.
    if (std::string_view(root.name()) != "plist")
        throw propertyListFormatError();
    auto value = nextElement(root.first_child());
    // Exactly one element must sit inside `<plist>`; text and comments around it are ignored.
    if (!value || nextElement(value.next_sibling()))
        throw propertyListFormatError();
    return convert(value);
}

Data write(const Value& value)
{
    // Only the root `<plist>` element carries a version; the reader checks its name, not its
    // attributes.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    writeValue(value, out, 0);
    out += "</plist>\n";
    // The bytes of the text, without a terminating NUL.
    return Data(out.begin(), out.end());
}

} // namespace platform::detail::XMLPropertyList
