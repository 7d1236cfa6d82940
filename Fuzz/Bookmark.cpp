// Fuzz target for bookmark data from a peer: resolved, or refused with platform::Error. Anything else
// is a finding.
#include "Fuzz/Seeds.hpp"

#include "Platform/Foundation/Bookmark.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"

using namespace platform;

namespace {

// Writes the dictionary as a binary property list and hands its bytes back as a string, the form a
// seed takes.
std::string binary(ValueDictionary dictionary)
{
    auto data = PropertyList::write(Value(std::move(dictionary)), PropertyList::Format::binary);
    return std::string(data.begin(), data.end());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Seeds for versions 1 to 3: a path as text, a path as bytes that are not UTF-8, and a version
    // 3 with no device or inode.
    fuzz::initialize({
        { "version 1", binary({ { "version", Value(1) }, { "path", Value("/tmp") }, { "device", Value(1) },
                           { "inode", Value(2) } }) },
        { "version 2", binary({ { "version", Value(2) }, { "path", Value(Data { '/', 0xFF }) },
                           { "device", Value(1) }, { "inode", Value(2) } }) },
        { "future", binary({ { "version", Value(3) }, { "path", Value("/") } }) },
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    try {
        // A refusal throws Error and is caught; reading the resolved URL's path makes the result
        // be used, not only built.
        auto resolved = Bookmark::resolve(Data(bytes, bytes + size));
        (void)resolved.url.path();
    } catch (const Error&) {
    }
    return 0;
}
