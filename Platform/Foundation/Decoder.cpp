/*
 * Decodes a parsed Value tree. A Decoder points at one node together with its coding path, and
 * hands out keyed, unkeyed or single-value containers for reading that node's children. Each
 * container copies the path, the options and the userInfo pointer from its parent. Each child
 * Decoder gets that path extended by one key or index, so a thrown DecodingError names the exact
 * failing value. Decoders and containers keep raw pointers into the tree instead of copies. A null
 * node where a value was required gives valueNotFound, and any other wrong kind gives
 * typeMismatch.
 */
#include "Platform/Foundation/Decoder.hpp"

#include "Platform/Foundation/Base64.hpp"

namespace platform {

namespace {

    // A shared empty dictionary, so userInfo() can return a reference when no pointer was
    // supplied.
    const ValueDictionary& emptyUserInfo()
    {
        static const ValueDictionary empty;
        return empty;
    }

    // The path is taken by value and the extended copy is returned, so the caller's own path never
    // changes.
    CodingPath appending(CodingPath path, CodingKey key)
    {
        path.push_back(std::move(key));
        return path;
    }

    [[noreturn]] void containerMismatch(const Decoder& decoder, const char* expected)
    {
        // Null is reported as a missing value rather than a wrong kind, the same split that
        // SingleValueDecodingContainer::mismatch makes.
        if (decoder.value().isNull()) {
            throw DecodingError::valueNotFound(
                decoder.codingPath(), std::string("Cannot get ") + expected + " -- found null value instead");
        }
        throw DecodingError::typeMismatch(decoder.codingPath(),
            std::string("Expected to decode ") + expected + " but found " + describeKind(decoder.value())
                + " instead.");
    }

} // namespace

namespace detail {

    void throwIntegerOutOfRange(const Decoder& decoder, std::int64_t value, const char* typeName)
    {
        // The value already had the right kind, so a narrowing failure counts as corrupted data
        // rather than a type mismatch.
        throw DecodingError::dataCorrupted(
            decoder.codingPath(), "Parsed number <" + std::to_string(value) + "> does not fit in " + typeName + ".");
    }

    void throwInvalidRawValue(const Decoder& decoder, const std::string& rawText)
    {
        throw DecodingError::dataCorrupted(decoder.codingPath(), "Cannot initialize from invalid raw value " + rawText);
    }

} // namespace detail

std::string describeKind(const Value& value)
{
    // All three numeric kinds read as "a number". The trailing return covers only values outside
    // the enumerators.
    switch (value.kind()) {
    case Value::Kind::null:
        return "a null value";
    case Value::Kind::boolean:
        return "a boolean";
    case Value::Kind::integer:
    case Value::Kind::unsignedInteger:
    case Value::Kind::real:
        return "a number";
    case Value::Kind::string:
        return "a string";
    case Value::Kind::data:
        return "data";
    case Value::Kind::date:
        return "a date";
    case Value::Kind::array:
        return "an array";
    case Value::Kind::dictionary:
        return "a dictionary";
    }
    return "a value";
}

// Only the address of value is stored, so the tree must outlive this decoder and everything made
// from it; userInfo may be null.
Decoder::Decoder(const Value& value, CodingPath codingPath, Options options, const ValueDictionary* userInfo)
    : m_value(&value)
    , m_codingPath(std::move(codingPath))
    , m_options(options)
    , m_userInfo(userInfo)
{
}

const ValueDictionary& Decoder::userInfo() const
{
    return m_userInfo ? *m_userInfo : emptyUserInfo();
}

KeyedDecodingContainer Decoder::container() const
{
    auto dictionary = m_value->dictionaryValue();
    if (!dictionary)
        containerMismatch(*this, "keyed decoding container");
    // The container keeps a pointer to the dictionary inside the tree, not a copy.
    return KeyedDecodingContainer(*dictionary, *this);
}

UnkeyedDecodingContainer Decoder::unkeyedContainer() const
{
    auto array = m_value->arrayValue();
    if (!array)
        containerMismatch(*this, "unkeyed decoding container");
    return UnkeyedDecodingContainer(*array, *this);
}

SingleValueDecodingContainer Decoder::singleValueContainer() const
{
    return SingleValueDecodingContainer(*this);
}

void SingleValueDecodingContainer::mismatch(const char* expected) const
{
    const auto& value = m_decoder.value();
    if (value.isNull()) {
        throw DecodingError::valueNotFound(
            codingPath(), std::string("Expected ") + expected + " value but found null instead.");
    }
    throw DecodingError::typeMismatch(codingPath(),
        std::string("Expected to decode ") + expected + " but found " + describeKind(value) + " instead.");
}

bool SingleValueDecodingContainer::decodeBool() const
{
    if (auto value = m_decoder.value().boolValue())
        return *value;
    // mismatch never returns, so no value is needed after it.
    mismatch("Bool");
}

std::int64_t SingleValueDecodingContainer::decodeInt64() const
{
    const auto& value = m_decoder.value();
    // A non-number is a type mismatch. A number that numberAsInteger cannot give as an int64 is
    // dataCorrupted instead, since its kind was right.
    if (!value.isNumber())
        mismatch("Int");
    if (auto integer = value.numberAsInteger())
        return *integer;
    throw DecodingError::dataCorrupted(
        codingPath(), "Parsed number <" + value.description() + "> does not fit in Int.");
}

double SingleValueDecodingContainer::decodeDouble() const
{
    if (auto value = m_decoder.value().numberAsDouble())
        return *value;
    mismatch("Double");
}

std::string SingleValueDecodingContainer::decodeString() const
{
    if (auto value = m_decoder.value().stringValue())
        return *value;
    mismatch("String");
}

Data SingleValueDecodingContainer::decodeData() const
{
    const auto& value = m_decoder.value();
    if (auto data = value.dataValue())
        return *data;
    // Native data is tried first. Base64 text is tried only with this option on, and text that
    // fails to decode is dataCorrupted. With the option off, a string falls through to
    // typeMismatch.
    if (m_decoder.options().dataFromBase64Text) {
        if (auto text = value.stringValue()) {
            if (auto data = Base64::decode(*text))
                return *data;
            throw DecodingError::dataCorrupted(codingPath(), "Encountered Data is not valid Base64.");
        }
    }
    mismatch("Data");
}

Date SingleValueDecodingContainer::decodeDate() const
{
    const auto& value = m_decoder.value();
    if (auto date = value.dateValue())
        return *date;
    // Native dates are tried first. With dateFromNumber, any value that numberAsDouble accepts is
    // passed unchanged to Date's constructor.
    if (m_decoder.options().dateFromNumber) {
        if (auto seconds = value.numberAsDouble())
            return Date { *seconds };
    }
    mismatch("Date");
}

KeyedDecodingContainer::KeyedDecodingContainer(const ValueDictionary& dictionary, const Decoder& parent)
    : m_dictionary(&dictionary)
    , m_codingPath(parent.codingPath())
    , m_options(parent.options())
    , m_userInfo(parent.m_userInfo)
{
}

std::vector<std::string> KeyedDecodingContainer::allKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_dictionary->size());
    for (const auto& entry : *m_dictionary)
        keys.push_back(entry.first);
    return keys;
}

bool KeyedDecodingContainer::contains(const std::string& key) const
{
    return m_dictionary->count(key) != 0;
}

Decoder KeyedDecodingContainer::decoder(const std::string& key) const
{
    auto it = m_dictionary->find(key);
    // The keyNotFound error carries the container's own path, without the missing key appended.
    if (it == m_dictionary->end()) {
        throw DecodingError::keyNotFound(m_codingPath, "No value associated with key \"" + key + "\".");
    }
    return Decoder(it->second, appending(m_codingPath, CodingKey::key(key)), m_options, m_userInfo);
}

bool KeyedDecodingContainer::decodeNil(const std::string& key) const
{
    // An absent key throws keyNotFound through decoder(); decodeIfPresent avoids this by checking
    // contains first.
    return decoder(key).value().isNull();
}

KeyedDecodingContainer KeyedDecodingContainer::nestedContainer(const std::string& key) const
{
    return decoder(key).container();
}

UnkeyedDecodingContainer KeyedDecodingContainer::nestedUnkeyedContainer(const std::string& key) const
{
    return decoder(key).unkeyedContainer();
}

UnkeyedDecodingContainer::UnkeyedDecodingContainer(const ValueArray& array, const Decoder& parent)
    : m_array(&array)
    , m_codingPath(parent.codingPath())
    , m_options(parent.options())
    , m_userInfo(parent.m_userInfo)
{
}

Decoder UnkeyedDecodingContainer::next() const
{
    // The path is built before the end check, so running off a three-element array reports index
    // 3.
    auto path = appending(m_codingPath, CodingKey::index(m_currentIndex));
    if (isAtEnd())
        throw DecodingError::valueNotFound(std::move(path), "Unkeyed container is at end.");
    return Decoder((*m_array)[static_cast<std::size_t>(m_currentIndex)], std::move(path), m_options, m_userInfo);
}

bool UnkeyedDecodingContainer::decodeNil()
{
    // Only a null is consumed; any other element stays in place for the next decode.
    if (!isAtEnd() && (*m_array)[static_cast<std::size_t>(m_currentIndex)].isNull()) {
        ++m_currentIndex;
        return true;
    }
    if (isAtEnd())
        next();
    return false;
}

KeyedDecodingContainer UnkeyedDecodingContainer::nestedContainer()
{
    // The index advances only after the nested container is built, so a throw leaves the position
    // unchanged and the element can be read again another way.
    auto container = next().container();
    ++m_currentIndex;
    return container;
}

UnkeyedDecodingContainer UnkeyedDecodingContainer::nestedUnkeyedContainer()
{
    auto container = next().unkeyedContainer();
    ++m_currentIndex;
    return container;
}

Decoder UnkeyedDecodingContainer::superDecoder()
{
    // The returned decoder still points at the element, even though the index has moved past it.
    auto decoder = next();
    ++m_currentIndex;
    return decoder;
}

DecodedEnumCase decodeEnumCase(const Decoder& decoder, const std::vector<std::string>& caseNames)
{
    auto container = decoder.container();
    std::vector<std::string> found;
    // Only keys listed in caseNames are counted. With cases a and b, a dictionary holding a and an
    // unrelated key yields a, while one holding both a and b throws.
    for (const auto& name : caseNames) {
        if (container.contains(name))
            found.push_back(name);
    }
    if (found.size() != 1)
        throw DecodingError::typeMismatch(container.codingPath(), "Invalid number of keys found, expected one.");
    // The case's value must itself be a dictionary, or nestedContainer throws.
    return { found.front(), container.nestedContainer(found.front()) };
}

} // namespace platform
