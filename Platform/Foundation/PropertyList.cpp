#include "Platform/Foundation/PropertyList.hpp"

#include "Platform/Foundation/Error.hpp"

#include <plist/plist.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <unistd.h>

namespace platform {

namespace {

    struct PlistDeleter {
        void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
    };
    using PlistPtr = std::unique_ptr<void, PlistDeleter>;

    Error formatError()
    {
        return Error::withDescription(
            NSCocoaErrorDomain, 3840, "The data couldn’t be read because it isn’t in the correct format.");
    }

    Error writeError(const std::string& reason)
    {
        return Error::withDescription(NSCocoaErrorDomain, 3851, "Property list invalid for format: " + reason);
    }

    plist_t toNode(const Value& value)
    {
        switch (value.kind()) {
        case Value::Kind::null:
            throw writeError("null values cannot be written");
        case Value::Kind::boolean:
            return plist_new_bool(*value.boolValue() ? 1 : 0);
        // libplist keeps integers as 64-bit patterns; negative numbers round-trip through the cast.
        case Value::Kind::integer:
            return plist_new_uint(static_cast<std::uint64_t>(*value.integerValue()));
        case Value::Kind::real:
            return plist_new_real(*value.realValue());
        case Value::Kind::string:
            return plist_new_string(value.stringValue()->c_str());
        case Value::Kind::data: {
            auto& data = *value.dataValue();
            return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
        }
        case Value::Kind::date: {
            double seconds = value.dateValue()->timeIntervalSinceReferenceDate;
            double whole = std::floor(seconds);
            return plist_new_date(
                static_cast<int32_t>(whole), static_cast<int32_t>(std::lround((seconds - whole) * 1e6)));
        }
        case Value::Kind::array: {
            PlistPtr array(plist_new_array());
            for (auto& item : *value.arrayValue())
                plist_array_append_item(static_cast<plist_t>(array.get()), toNode(item));
            return static_cast<plist_t>(array.release());
        }
        case Value::Kind::dictionary: {
            PlistPtr dictionary(plist_new_dict());
            for (auto& [key, item] : *value.dictionaryValue())
                plist_dict_set_item(static_cast<plist_t>(dictionary.get()), key.c_str(), toNode(item));
            return static_cast<plist_t>(dictionary.release());
        }
        }
        throw writeError("unknown value");
    }

    // Nesting deeper than this is refused: hostile input must not exhaust the stack.
    constexpr int kMaximumDepth = 512;

    Value fromNode(plist_t node, int depth)
    {
        if (!node || depth > kMaximumDepth)
            throw formatError();
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return Value(flag != 0);
        }
        case PLIST_UINT: {
            uint64_t number = 0;
            plist_get_uint_val(node, &number);
            return Value(static_cast<long long>(number));
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            return Value(number);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return Value(std::string(text ? text : "", text ? length : 0));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            auto bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
            return Value(Data(bytes, bytes + (bytes ? length : 0)));
        }
        case PLIST_DATE: {
            int32_t seconds = 0, microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            return Value(Date { seconds + microseconds / 1e6 });
        }
        case PLIST_UID: {
            uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            return Value(ValueDictionary { { "CF$UID", Value(static_cast<long long>(uid)) } });
        }
        case PLIST_ARRAY: {
            ValueArray array;
            auto count = plist_array_get_size(node);
            array.reserve(count);
            for (uint32_t i = 0; i < count; ++i)
                array.push_back(fromNode(plist_array_get_item(node, i), depth + 1));
            return Value(std::move(array));
        }
        case PLIST_DICT: {
            ValueDictionary dictionary;
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            for (;;) {
                // libplist asserts when a key is not a key node, which a hostile binary list can
                // make: take the value first and check its key before reading it.
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iterator, nullptr, &item);
                if (!item)
                    break;
                plist_t keyNode = plist_dict_item_get_key(item);
                if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY) {
                    free(iterator);
                    throw formatError();
                }
                plist_get_key_val(keyNode, &key);
                std::string name = key ? key : "";
                free(key);
                dictionary.insert_or_assign(std::move(name), fromNode(item, depth + 1));
            }
            free(iterator);
            return Value(std::move(dictionary));
        }
        default:
            throw formatError();
        }
    }

    // libplist asserts, aborting the process, on a dictionary key that is not text or holds a NUL
    // character; a binary list from outside can hold either. Such lists are refused before libplist
    // parses them. Objects outside the offset table's bounds are refused too (libplist would refuse them).
    std::uint64_t readBigEndian(const std::uint8_t* bytes, unsigned count)
    {
        std::uint64_t value = 0;
        for (unsigned i = 0; i < count; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }

    bool binaryKeysAreText(const std::uint8_t* bytes, std::size_t size)
    {
        constexpr std::size_t headerSize = 8, trailerSize = 32;
        if (size < headerSize + trailerSize)
            return false;
        const std::uint8_t* trailer = bytes + size - trailerSize;
        unsigned offsetSize = trailer[6], referenceSize = trailer[7];
        std::uint64_t count = readBigEndian(trailer + 8, 8), table = readBigEndian(trailer + 24, 8);
        if (offsetSize == 0 || offsetSize > 8 || referenceSize == 0 || referenceSize > 8 || count == 0)
            return false;
        if (table < headerSize || table > size - trailerSize || count > (size - trailerSize - table) / offsetSize)
            return false;
        auto objectOffset = [&](std::uint64_t index) -> std::optional<std::uint64_t> {
            if (index >= count)
                return std::nullopt;
            auto offset = readBigEndian(bytes + table + index * offsetSize, offsetSize);
            if (offset < headerSize || offset >= table)
                return std::nullopt;
            return offset;
        };
        // A count is the marker's low nibble, or 0xF followed by an integer object.
        auto readCount = [&](std::uint64_t& position, unsigned low) -> std::optional<std::uint64_t> {
            if (low != 0xF)
                return low;
            if (position >= table || (bytes[position] & 0xF0) != 0x10)
                return std::nullopt;
            unsigned width = 1u << (bytes[position] & 0xF);
            ++position;
            if (width > 8 || position + width > table)
                return std::nullopt;
            auto value = readBigEndian(bytes + position, width);
            position += width;
            return value;
        };
        for (std::uint64_t i = 0; i < count; ++i) {
            auto offset = objectOffset(i);
            if (!offset)
                return false;
            std::uint64_t position = *offset;
            unsigned marker = bytes[position++];
            if ((marker & 0xF0) != 0xD0)
                continue;
            auto entries = readCount(position, marker & 0xF);
            if (!entries || *entries > (table - position) / referenceSize)
                return false;
            for (std::uint64_t k = 0; k < *entries; ++k) {
                auto keyOffset = objectOffset(readBigEndian(bytes + position + k * referenceSize, referenceSize));
                if (!keyOffset)
                    return false;
                std::uint64_t keyPosition = *keyOffset;
                unsigned keyMarker = bytes[keyPosition++];
                unsigned kind = keyMarker >> 4;
                if (kind != 0x5 && kind != 0x6)
                    return false;
                auto length = readCount(keyPosition, keyMarker & 0xF);
                if (!length || *length > size)
                    return false;
                std::uint64_t byteLength = kind == 0x5 ? *length : *length * 2;
                if (keyPosition + byteLength > table)
                    return false;
                for (std::uint64_t j = 0; j < byteLength; j += (kind == 0x5 ? 1 : 2)) {
                    bool nul = kind == 0x5 ? bytes[keyPosition + j] == 0
                                           : (bytes[keyPosition + j] == 0 && bytes[keyPosition + j + 1] == 0);
                    if (nul)
                        return false;
                }
            }
        }
        return true;
    }

} // namespace

Data PropertyList::write(const Value& value, Format format)
{
    PlistPtr root(toNode(value));
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == Format::binary) {
        plist_to_bin(static_cast<plist_t>(root.get()), &bytes, &length);
        Data data(bytes, bytes + length);
        plist_to_bin_free(bytes);
        return data;
    }
    plist_to_xml(static_cast<plist_t>(root.get()), &bytes, &length);
    Data data(bytes, bytes + length);
    plist_to_xml_free(bytes);
    return data;
}

std::string PropertyList::writeXML(const Value& value)
{
    auto data = write(value, Format::xml);
    return std::string(data.begin(), data.end());
}

Value PropertyList::read(const Data& data, Format* detected)
{
    if (data.empty() || data.size() > maximumSize)
        throw formatError();
    auto bytes = reinterpret_cast<const char*>(data.data());
    auto length = static_cast<uint32_t>(data.size());
    bool binary = plist_is_binary(bytes, length);
    plist_t node = nullptr;
    if (binary && !binaryKeysAreText(data.data(), data.size()))
        throw formatError();
    if (binary)
        plist_from_bin(bytes, length, &node);
    else
        plist_from_xml(bytes, length, &node);
    if (!node)
        throw formatError();
    PlistPtr root(node);
    if (detected)
        *detected = binary ? Format::binary : Format::xml;
    return fromNode(node, 0);
}

Value PropertyList::read(std::string_view text, Format* detected)
{
    return read(Data(text.begin(), text.end()), detected);
}

Value PropertyList::readFile(const std::filesystem::path& path, Format* detected)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        throw Error::posix(errno ? errno : ENOENT, path.string());
    Data data((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return read(data, detected);
}

void PropertyList::writeFile(const std::filesystem::path& path, const Value& value, Format format)
{
    auto data = write(value, format);
    auto temporary = path;
    temporary += ".tmp." + std::to_string(getpid());
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        if (!stream)
            throw Error::posix(errno ? errno : EACCES, temporary.string());
        stream.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!stream.flush())
            throw Error::posix(errno ? errno : EIO, temporary.string());
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw Error::posix(EIO, path.string());
    }
}

} // namespace platform
