// Fuzz target for the drag-out rewrite of Final Cut Pro XML and the drop's reading of dropped XML
// (the document model). What the rewrite gives must pass the conforming check and rewrite to itself;
// refusals are an empty answer or platform::Error; anything else is a finding.
#include "Fuzz/Seeds.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/XMLConformance.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "VURIV/Views/DragTarget/DragOutViewData.hpp"

using namespace platform;

namespace {

// A root holding `count` different element names in all, as many as a reader takes.
std::string differentNames(int count)
{
    std::string text = "<fcpxml>";
    for (int i = 1; i < count; ++i)
        text += "<e" + std::to_string(i) + "/>";
    return text + "</fcpxml>";
}

std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<fcpxml>";
    for (int i = 0; i < depth; ++i)
        text += "</fcpxml>";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize({
        { "project",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\">"
            "<resources><format id=\"r1\" frameDuration=\"1/25s\"/></resources><library><event "
            "name=\"A &amp; B\"><project name=\"P\"><sequence format=\"r1\"><spine/></sequence></project>"
            "</event></library></fcpxml>" },
        { "marked", "\xEF\xBB\xBF<fcpxml><note>line&#13;\nnext</note><![CDATA[x]]></fcpxml>" },
        { "doctype", "<!DOCTYPE fcpxml [<!ENTITY e \"x\">]><fcpxml>&e;</fcpxml>" },
        { "deep", nested(300) },
        { "blank-references", "<fcpxml version=\"1.10\"><a/>&#9;<b/>\n  &#32;<c/></fcpxml>" },
        { "names", differentNames(10'000) },
        { "subset", "<!DOCTYPE fcpxml SYSTEM \"x\" [<!-- c --> %n; <?n?>]><fcpxml/>" },
    });
    fuzz::writeSeeds(fuzz::hostileXML("fcpxml SYSTEM \"x\"", "<fcpxml version=\"1.10\"/>"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const auto text = fuzz::text(bytes, size);
    const auto type = MUVUtils::PasteboardTypes::finalCutGeneralType();
    if (auto rewritten = VURIV::DragOutViewData(text, { type }).data(type)) {
        const std::string again(rewritten->begin(), rewritten->end());
        if (xmlConformanceProblem(again))
            std::abort(); // the rewrite wrote what a conforming reader refuses
        auto twice = VURIV::DragOutViewData(again, { type }).data(type);
        if (!twice || *twice != *rewritten)
            std::abort(); // the rewrite is not stable: the text changed on the second pass
    }
    try {
        auto document = XMLDocumentModel::parse(text);
        if (auto root = document.rootElement())
            (void)root->xmlString();
    } catch (const Error&) {
    }
    return 0;
}
