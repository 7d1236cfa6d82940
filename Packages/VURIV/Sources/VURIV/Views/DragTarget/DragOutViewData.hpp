#pragma once

#include "Platform/AppKit/PasteboardItem.hpp"

#include <optional>
#include <string>
#include <vector>

namespace VURIV {

// The pasteboard writer of a drag-out: turns the payload text into data one type at a time, only when
// a receiver asks for it. It holds copies of the text and types as they were when the drag started.
//
// - file URL ("public.file-url"): the file URL's text, only for a file that exists. The text may be a
//   file URL or a path; URLs of any other scheme give nothing.
// - Final Cut Pro XML ("com.apple.finalcutpro.xml", "com.apple.finalcutpro.xml.v1-10"): the text
//   parsed and written again, empty elements in compact form. The parser resolves no document type
//   and no entity; a document type declaration comes back as its bare name, without internal subset
//   or external identifier.
// - any other type (plain text among them): nothing.
class DragOutViewData : public platform::PasteboardWriting {
public:
    DragOutViewData(std::string string, std::vector<platform::PasteboardType> dragTypes);

    const std::string& string() const { return m_string; }
    void setString(std::string string) { m_string = std::move(string); }
    const std::vector<platform::PasteboardType>& dragTypes() const { return m_dragTypes; }
    void setDragTypes(std::vector<platform::PasteboardType> types) { m_dragTypes = std::move(types); }

    // The payload for one type; a failure to make it is logged as an error and gives nothing. A type
    // it makes nothing for gives nothing, logged only as a debug line.
    std::optional<platform::Data> data(const platform::PasteboardType& type) const;

    // The types as given, order and repeats kept.
    std::vector<platform::PasteboardType> writableTypesForPasteboard(const platform::Pasteboard&) const override;
    std::optional<platform::Value> pasteboardPropertyListForType(const platform::PasteboardType& type) const override;

private:
    std::optional<platform::Data> fileURLData() const;
    std::optional<platform::Data> finalCutXMLData(const platform::PasteboardType& type) const;

    std::string m_string;
    std::vector<platform::PasteboardType> m_dragTypes;
};

} // namespace VURIV
