// A UTF-8 byte-order mark before a document is well-formed XML: every reader of outside XML reads the
// document behind it as if the mark were not there.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TimelineSummary.hpp"
#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "MUVXPC/MUVRemoteResponse.hpp"
#include "QRVKKeyboard/Keyboard/KeyShortcut.hpp"
#include "VURIV/Views/DragTarget/DragOutViewData.hpp"

#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "Platform/Testing/Bytes.hpp"

#include <gtest/gtest.h>

using namespace platform;
using platform::test::bytes;

namespace {

// The three bytes of the mark, put in front of every document below.
const std::string mark = "\xEF\xBB\xBF";

} // namespace

TEST(ByteOrderMark, EveryXMLReaderReadsTheDocumentBehindIt)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Every reader is tried twice, with the mark directly before the root and with it before an
    // XML declaration.
    for (const std::string& head : { std::string(), declaration }) {
        SCOPED_TRACE(head.empty() ? "without a declaration" : "with a declaration");

        auto model = XMLDocumentModel::parse(mark + head + "<root a=\"1\"><child>Grüße</child></root>");
        // Neither the mark nor the declaration shows up in the root's serialisation, and the
        // non-ASCII text comes back unchanged.
        EXPECT_EQ(model.rootElement()->xmlString(), "<root a=\"1\"><child>Grüße</child></root>");
        EXPECT_EQ(XMLDocumentModel::rootElementName(mark + head + "<fcpxml/>"), "fcpxml");

        // This reader takes raw bytes, so the mark reaches it undecoded; the one complete region
        // must still be found.
        auto summary = MUVFCPXWorkflowExtensionUI::TimelineSummary::parse(bytes(
            mark + head + "<timeline><region start=\"1\" duration=\"2\" name=\"A\" color=\"1,0,0,1\"/></timeline>"));
        ASSERT_TRUE(summary);
        ASSERT_EQ(MUVFCPXWorkflowExtensionUI::TimelineSummary::regions(*summary).size(), 1u);

        auto envelope = MUVXPC::MUVRemoteResponse::parse(
            bytes(mark + head + "<muvremote><properties name=\"Mix\"/></muvremote>"));
        EXPECT_EQ(envelope, (MUVXPC::MUVRemoteResponse::Properties { { "name", "Mix" } }));

        // The drag-out writes the document again, without the mark.
        const auto fcpxml = MUVUtils::PasteboardTypes::finalCutGeneralType();
        VURIV::DragOutViewData writer(mark + head + "<fcpxml version=\"1.10\"><event></event></fcpxml>", { fcpxml });
        auto written = writer.data(fcpxml);
        ASSERT_TRUE(written);
        // A declaration naming an encoding is written back as it was; input without one gets a
        // bare version declaration. The empty event element comes out self-closed.
        EXPECT_EQ(std::string(written->begin(), written->end()),
            (head.empty() ? "<?xml version=\"1.0\"?>" : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
                + std::string("<fcpxml version=\"1.10\"><event/></fcpxml>"));

        auto list = PropertyList::read(bytes(mark + head + "<plist version=\"1.0\"><string>x</string></plist>"));
        EXPECT_EQ(list, Value("x"));

        EXPECT_NO_THROW(InterfaceFile::parse(mark + head + "<interface><objects/></interface>", "Marked.nib.xml", {}));

        auto shortcut = XMLDocumentModel::parse(mark + head + "<keyShortcut keyCode=\"0\"/>");
        // fromXML succeeding shows the element was read from the marked document like any other.
        EXPECT_TRUE(QRVKKeyboard::KeyShortcut::fromXML(*shortcut.rootElement()));
    }
}

// A document is read in the encoding it declares, as a conforming reader reads it: one labelled UTF-16
// but written in 8-bit text is refused by every reader of outside XML, never read as UTF-8.
TEST(ByteOrderMark, EveryXMLReaderRefusesAUTF16LabelOver8BitText)
{
    // The declaration names UTF-16, but the content below it is 8-bit and includes a two-byte
    // UTF-8 sequence.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
    EXPECT_THROW(XMLDocumentModel::parse(head + "<root a=\"caf\xC3\xA9\"/>"), Error);
    EXPECT_THROW(XMLDocumentModel::rootElementName(head + "<fcpxml/>"), Error);
    // Readers that report failure by value are checked for an empty result rather than an
    // exception: the summary parse, the response parse, and the drag-out data.
    EXPECT_FALSE(MUVFCPXWorkflowExtensionUI::TimelineSummary::parse(
        bytes(head + "<timeline><region start=\"1\" duration=\"2\" name=\"A\" color=\"1,0,0,1\"/></timeline>")));
    EXPECT_EQ(MUVXPC::MUVRemoteResponse::parse(bytes(head + "<muvremote><properties name=\"Mix\"/></muvremote>")),
        std::nullopt);
    const auto fcpxml = MUVUtils::PasteboardTypes::finalCutGeneralType();
    EXPECT_FALSE(
        VURIV::DragOutViewData(head + "<fcpxml version=\"1.10\"><event></event></fcpxml>", { fcpxml }).data(fcpxml));
    EXPECT_THROW(PropertyList::read(bytes(head + "<plist version=\"1.0\"><string>x</string></plist>")), Error);
    EXPECT_THROW(InterfaceFile::parse(head + "<interface><objects/></interface>", "Labelled.nib.xml", {}), Error);
}
