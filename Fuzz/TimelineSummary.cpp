// Fuzz target for the main application's timeline summary: parsed and read into regions. A summary
// that is not one gives nothing; anything else (a crash, a sanitizer report) is a finding.
#include "Fuzz/Seeds.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TimelineSummary.hpp"

#include <cmath>

using namespace MUVFCPXWorkflowExtensionUI;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize({
        { "regions", "<?xml version=\"1.0\"?><timeline><region start=\"1\" duration=\"2.5\" name=\"Intro\" "
                     "color=\"1,0,0,1\"/><region start=\"4\" duration=\"1e2\" name=\"A &amp; B\" "
                     "color=\"0.5,0.25,1,1\"/><group><region start=\"9\"/></group></timeline>" },
        { "odd numbers", "<t><region start=\"nan\" duration=\"-inf\" name=\"\" color=\"1,,0,1\"/>"
                         "<region start=\" 1\" duration=\"0x10\" name=\"x\" color=\"1e999,0,0,1\"/></t>" },
        { "marked", "\xEF\xBB\xBF<t><region start=\"0\" duration=\"0\" name=\"m\" color=\"0,0,0,0\"/></t>" },
    });
    fuzz::writeSeeds(
        fuzz::hostileXML("timeline SYSTEM \"x\"", "<timeline><region start=\"1\" duration=\"2\"/></timeline>"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    auto document = TimelineSummary::parse(platform::Data(bytes, bytes + size));
    if (!document)
        return 0;
    for (const auto& region : TimelineSummary::regions(*document))
        if (!std::isfinite(region.time) || !std::isfinite(region.duration))
            std::abort(); // only finite numbers become regions
    return 0;
}
