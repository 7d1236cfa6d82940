#pragma once

// Binary property lists that no writer makes, written byte by byte for the readers' limits.
#include "Platform/Foundation/Value.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::test {

// A reference to object `index`, `size` bytes wide.
inline void appendReference(Data& out, std::size_t index, unsigned size)
{
    for (unsigned byte = size; byte-- > 0;)
        out.push_back(std::uint8_t(std::uint64_t(index) >> (8 * byte)));
}

// A binary property list of `objects`, each given as its marker and contents, with references
// `referenceSize` bytes wide (object 0 is the top) and offsets of four bytes.
inline Data binaryPropertyList(const std::vector<Data>& objects, unsigned referenceSize = 1)
{
    Data out { 'b', 'p', 'l', 'i', 's', 't', '0', '0' };
    std::vector<std::uint32_t> offsets;
    for (auto& object : objects) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), object.begin(), object.end());
    }
    auto table = out.size();
    for (auto offset : offsets)
        appendReference(out, offset, 4);
    Data trailer(32, 0);
    trailer[6] = 4;
    trailer[7] = std::uint8_t(referenceSize);
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = std::uint8_t(std::uint64_t(offsets.size()) >> (56 - 8 * i));
        trailer[24 + i] = std::uint8_t(std::uint64_t(table) >> (56 - 8 * i));
    }
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

// A binary property list of `depth` arrays, each holding the next (about 9 bytes a level): small
// enough for one message, far deeper than any reader should follow.
inline Data nestedBinaryArrays(std::uint32_t depth)
{
    std::vector<Data> objects;
    for (std::uint32_t i = 0; i < depth; ++i) {
        objects.push_back({ 0xA1 });
        appendReference(objects.back(), i + 1, 3);
    }
    objects.push_back({ 0xA0 });
    return binaryPropertyList(objects, 3);
}

// The objects of `levels` arrays from object `first` on, each holding the next twice, around a `true`:
// 2^(levels + 1) - 1 objects once every reference to a shared array is followed.
inline std::vector<Data> sharedDoublingArrayObjects(std::uint8_t levels, std::uint8_t first = 0)
{
    std::vector<Data> objects;
    for (std::uint8_t i = 0; i < levels; ++i)
        objects.push_back({ 0xA2, std::uint8_t(first + i + 1), std::uint8_t(first + i + 1) });
    objects.push_back({ 0x09 });
    return objects;
}

// A list of those arrays alone: about 7 bytes a level.
inline Data sharedDoublingArrays(std::uint8_t levels)
{
    return binaryPropertyList(sharedDoublingArrayObjects(levels));
}

// Appends, as the next object, a dictionary of `keys` (at most 255) keys "k0" to "k<keys - 1>" each
// holding one shared `true`, followed by its key texts and that `true`; references are two bytes wide.
// The keys are written in the order of their numbers, not of their text.
inline void appendSharedDictionaryObjects(std::vector<Data>& objects, std::size_t keys)
{
    auto firstKey = objects.size() + 1;
    objects.push_back({ 0xDF, 0x10, std::uint8_t(keys) });
    for (std::size_t key = 0; key < keys; ++key)
        appendReference(objects.back(), firstKey + key, 2);
    for (std::size_t key = 0; key < keys; ++key)
        appendReference(objects.back(), firstKey + keys, 2);
    for (std::size_t key = 0; key < keys; ++key) {
        auto name = "k" + std::to_string(key);
        Data text { std::uint8_t(0x50 | name.size()) };
        text.insert(text.end(), name.begin(), name.end());
        objects.push_back(std::move(text));
    }
    objects.push_back({ 0x09 });
}

} // namespace platform::test
