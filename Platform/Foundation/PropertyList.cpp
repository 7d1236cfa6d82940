/*
 * Sends property-list writing and reading to the binary or XML codec, and applies the input size
 * limit before either runs. Reading picks the format from the binary signature alone: any input
 * without it goes to the XML reader. ReadBudget works out and spends the allowance that binary
 * reading draws from. readBinary passes the caller's budget through, while the plain read calls
 * the binary reader without one.
 */
#include "Platform/Foundation/PropertyList.hpp"

#include "Platform/Foundation/Detail/AtomicFileWrite.hpp"
#include "Platform/Foundation/Detail/BinaryPropertyList.hpp"
#include "Platform/Foundation/Detail/PropertyListLimits.hpp"
#include "Platform/Foundation/Detail/XMLPropertyList.hpp"
#include "Platform/Foundation/FileManager.hpp"

#include <algorithm>

namespace platform {

Data PropertyList::write(const Value& value, Format format)
{
    return format == Format::binary ? detail::BinaryPropertyList::write(value) : detail::XMLPropertyList::write(value);
}

std::string PropertyList::writeXML(const Value& value)
{
    auto data = write(value, Format::xml);
    return std::string(data.begin(), data.end());
}

Value PropertyList::read(const Data& data, Format* detected)
{
    return read(data.data(), data.size(), detected);
}

Value PropertyList::read(const std::uint8_t* bytes, std::size_t size, Format* detected)
{
    // Empty input and input over maximumSize are refused before any codec sees them, with the same
    // format error that a malformed list gives.
    if (size == 0 || size > maximumSize)
        throw detail::propertyListFormatError();
    bool binary = detail::BinaryPropertyList::hasSignature(bytes, size);
    auto value = binary ? detail::BinaryPropertyList::read(bytes, size) : detail::XMLPropertyList::read(bytes, size);
    if (detected)
        *detected = binary ? Format::binary : Format::xml;
    return value;
}

PropertyList::ReadBudget PropertyList::ReadBudget::forInput(std::size_t inputSize)
{
    using Limits = detail::PropertyListLimits;
    // Input above maximumSize is charged as if it were at the limit, which keeps the product
    // bounded. The per-byte and fixed amounts, and the object count, come from PropertyListLimits.
    auto perInput = std::min(inputSize, maximumSize) * Limits::expandedBytesPerInputByte;
    const auto bytes = perInput + Limits::extraExpandedBytes;
    return { Limits::maximumObjects, bytes, bytes };
}

bool PropertyList::ReadBudget::spend(std::size_t objectCount, std::size_t byteCount, std::size_t copiedByteCount)
{
    // Spending is all or nothing. If any one count would go below zero, nothing is taken and
    // `exceeded` is set. This code never clears it again, but a later smaller spend can still
    // succeed.
    if (objectCount > objects || byteCount > bytes || copiedByteCount > copiedBytes) {
        exceeded = true;
        return false;
    }
    objects -= objectCount;
    bytes -= byteCount;
    copiedBytes -= copiedByteCount;
    return true;
}

Value PropertyList::readBinary(const std::uint8_t* bytes, std::size_t size, ReadBudget& budget)
{
    // Unlike read, there is no separate check for empty input here; the signature check decides.
    if (size > maximumSize || !detail::BinaryPropertyList::hasSignature(bytes, size))
        throw detail::propertyListFormatError();
    return detail::BinaryPropertyList::read(bytes, size, budget);
}

Value PropertyList::read(std::string_view text, Format* detected)
{
    // Copies the text into Data before reading.
    return read(Data(text.begin(), text.end()), detected);
}

// An empty file passes the size check in contents and then gets the format error from read.
Value PropertyList::readFile(const std::filesystem::path& path, Format* detected)
{
    // The size is checked before anything is read.
    return read(FileManager::defaultManager().contents(path.string(), maximumSize), detected);
}

void PropertyList::writeFile(const std::filesystem::path& path, const Value& value, Format format)
{
    // The whole list is serialised in memory before the file is touched, so a writer error leaves
    // the file as it was.
    auto data = write(value, format);
    detail::writeFileAtomically(path.string(), data.data(), data.size());
}

} // namespace platform
