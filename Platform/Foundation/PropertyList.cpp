#include "Platform/Foundation/PropertyList.hpp"

#include "Platform/Foundation/Detail/BinaryPropertyList.hpp"
#include "Platform/Foundation/Detail/PropertyListLimits.hpp"
#include "Platform/Foundation/Detail/XMLPropertyList.hpp"
#include "Platform/Foundation/Error.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <unistd.h>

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
    if (size == 0 || size > maximumSize)
        throw detail::propertyListFormatError();
    bool binary = detail::BinaryPropertyList::hasSignature(bytes, size);
    auto value = binary ? detail::BinaryPropertyList::read(bytes, size) : detail::XMLPropertyList::read(bytes, size);
    if (detected)
        *detected = binary ? Format::binary : Format::xml;
    return value;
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
