// Fuzz target for the property-list reader, binary and XML. Whatever reads must write back in binary
// and read again to the same values; refusals are platform::Error; anything else (a crash, a stack
// overflow, a sanitizer report, a time-out on a small input) is a finding. The seeds are shaped like
// the lists that break readers: deep nesting, shared containers, long counts.
#include "Fuzz/Seeds.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Testing/BinaryPropertyLists.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

using namespace platform;

namespace {

using platform::test::appendReference;

// A binary list whose objects are written by `object(index, referenceSize, out)`; references are one
// byte wide below 256 objects and two bytes above.
template <typename Object> Data binaryList(std::size_t count, Object object)
{
    unsigned referenceSize = count < 256 ? 1 : 2;
    std::vector<Data> objects(count);
    for (std::size_t i = 0; i < count; ++i)
        object(i, referenceSize, objects[i]);
    return platform::test::binaryPropertyList(objects, referenceSize);
}

// `depth` containers, each holding the next; dictionaries use object `depth + 1` as their key.
Data nested(std::size_t depth, bool dictionaries)
{
    return binaryList(depth + 2, [&](std::size_t i, unsigned size, Data& out) {
        if (i == depth) {
            out.push_back(0x09);
        } else if (i == depth + 1) {
            out.insert(out.end(), { 0x51, 'k' });
        } else if (dictionaries) {
            out.push_back(0xD1);
            appendReference(out, depth + 1, size);
            appendReference(out, i + 1, size);
        } else {
            out.push_back(0xA1);
            appendReference(out, i + 1, size);
        }
    });
}

// `levels` arrays, each holding the next `width` times.
Data shared(std::size_t levels, std::uint8_t width)
{
    return binaryList(levels + 1, [&](std::size_t i, unsigned size, Data& out) {
        if (i == levels) {
            out.insert(out.end(), { 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
            return;
        }
        out.insert(out.end(), { 0xAF, 0x10, width });
        for (int k = 0; k < width; ++k)
            appendReference(out, i + 1, size);
    });
}

std::string nestedXML(int depth)
{
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        text += i % 2 ? "<array>" : "<dict><key>k</key>";
    text += "<date>0001-01-01T00:00:00.5Z</date>";
    for (int i = depth; i-- > 0;)
        text += i % 2 ? "</array>" : "</dict>";
    return text + "</plist>";
}

void writeSeeds(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, const Data& data) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    };
    for (std::size_t depth : { 8, 511, 513, 4000 }) {
        write("arrays-" + std::to_string(depth), nested(depth, false));
        write("dictionaries-" + std::to_string(depth), nested(depth, true));
    }
    write("shared-3x40", shared(3, 40));
    write("shared-2x255", shared(2, 255));
    for (int depth : { 8, 511, 600 }) {
        auto text = nestedXML(depth);
        write("xml-" + std::to_string(depth), Data(text.begin(), text.end()));
    }
    // Shapes that cost the most for their size: attributes declared with defaults, namespaces deep in
    // scope, a comment opened by "<!-->".
    std::string declared = "<!DOCTYPE plist [<!ATTLIST true";
    for (int i = 0; i < 300; ++i)
        declared += " a" + std::to_string(i) + " CDATA \"v\"";
    declared += ">]><plist version=\"1.0\"><array><true/><true/></array></plist>";
    std::string scoped = "<plist version=\"1.0\">";
    for (int level = 0; level < 20; ++level) {
        scoped += "<array";
        for (int i = 0; i < 20; ++i)
            scoped += " xmlns:p" + std::to_string(level) + "_" + std::to_string(i) + "=\"u\"";
        scoped += ">";
    }
    scoped += "<p0_0:true p0_0:b=\"\"/>";
    for (int level = 0; level < 20; ++level)
        scoped += "</array>";
    scoped += "<!--><array a='1'/>--></plist>";
    for (const auto& [name, text] : { std::pair { "xml-declared-defaults", declared }, { "xml-namespaces", scoped } })
        write(name, Data(text.begin(), text.end()));
    Value every(ValueDictionary { { "flag", Value(true) }, { "small", Value(-3) },
        { "huge", Value(18446744073709551615ull) }, { "ratio", Value(0.1) }, { "text", Value("Grüße") },
        { "bytes", Value(Data { 0, 255 }) }, { "when", Value(Date { -63113903999.75 }) },
        { "list", Value(ValueArray { Value(1), Value(ValueDictionary {}) }) } });
    write("every-binary", PropertyList::write(every, PropertyList::Format::binary));
    write("every-xml", PropertyList::write(every, PropertyList::Format::xml));
    // Not a number, which both readers accept: read back, it is the same value.
    Value notANumber(ValueArray { Value(std::nan("")), Value(-std::nan("")) });
    write("nan-binary", PropertyList::write(notANumber, PropertyList::Format::binary));
    write("nan-xml", PropertyList::write(notANumber, PropertyList::Format::xml));
    for (const auto& [name, text] : fuzz::hostileXML("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"",
             "<plist version=\"1.0\"><true/></plist>"))
        write(name, Data(text.begin(), text.end()));
}

// How many values `value` holds counted at every reference, up to `limit`.
std::size_t valuesCounted(const Value& value, std::size_t limit)
{
    std::size_t count = 1;
    auto add = [&](const Value& member) {
        if (count < limit)
            count += valuesCounted(member, limit - count);
    };
    if (auto* array = value.arrayValue()) {
        for (auto& member : *array)
            add(member);
    } else if (auto* dictionary = value.dictionaryValue()) {
        for (auto& [key, member] : *dictionary)
            add(member);
    }
    return std::min(count, limit);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("MUV_FUZZ_WRITE_SEEDS"))
        writeSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    Value value;
    try {
        value = PropertyList::read(Data(bytes, bytes + size));
    } catch (const Error&) {
        return 0;
    }
    try {
        // Binary refers again to what the reader shared, so it is written in proportion to the input.
        auto binary = PropertyList::write(value, PropertyList::Format::binary);
        if (!(PropertyList::read(binary) == value))
            std::abort(); // what was read does not survive a round trip (any NaN equals any NaN)
        // XML cannot refer to an object again: a value that shares much is written out at every
        // reference, so only values in proportion to the input take that way.
        const std::size_t xmlValues = 1024 + 16 * size;
        if (valuesCounted(value, xmlValues) < xmlValues)
            PropertyList::read(PropertyList::write(value, PropertyList::Format::xml));
    } catch (const Error&) {
        // Text that is not UTF-8 or a date no XML can show: refused when written, which is fine.
    }
    return 0;
}
