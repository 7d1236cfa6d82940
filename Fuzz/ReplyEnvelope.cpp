// Fuzz target for the reply envelope of remote calls: an envelope is read into properties or an
// error, and what is read is written and read again to the same properties. Refusals are nothing or
// platform::Error; anything else is a finding.
#include "Fuzz/Seeds.hpp"

#include "MUVXPC/MUVRemoteResponse.hpp"
#include "Platform/Foundation/Error.hpp"

using namespace MUVXPC;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize({
        { "properties", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><muvremote><properties "
                        "name=\"Mix &amp; Master\" rate=\"48000\" note=\" two  spaces \"/></muvremote>" },
        { "error", "<?xml version=\"1.0\"?><muvremote><error code=\"7\">The session is busy.</error></muvremote>" },
        { "doctype", "<!DOCTYPE muvremote><muvremote><properties a=\"1\"/></muvremote>" },
        { "marked", "\xEF\xBB\xBF<muvremote><properties a=\"&#13;\"/></muvremote>" },
    });
    fuzz::writeSeeds(fuzz::hostileXML("muvremote SYSTEM \"x\"", "<muvremote><properties a=\"1\"/></muvremote>"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    std::optional<MUVRemoteResponse::Properties> properties;
    try {
        properties = MUVRemoteResponse::parse(platform::Data(bytes, bytes + size));
    } catch (const platform::Error&) {
        return 0;
    }
    if (!properties)
        return 0;
    auto written = MUVRemoteResponse::create(std::nullopt, properties);
    if (!written || MUVRemoteResponse::parse(*written) != properties)
        std::abort(); // properties read from a peer do not survive being written again
    return 0;
}
