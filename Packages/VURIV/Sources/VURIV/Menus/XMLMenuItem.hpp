#pragma once

#include "VURIV/Menus/ClosureMenuItem.hpp"

#include "Platform/Foundation/XMLElementModel.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace VURIV {

// A closure item carrying an XML element for whoever reads the chosen item; the item never looks
// into it. Main thread only.
class XMLMenuItem : public ClosureMenuItem {
public:
    // The largest XML text an item takes from an interface file.
    static constexpr std::size_t maximumXMLSize = 1024 * 1024;

    static std::shared_ptr<XMLMenuItem> make(std::string title, std::string action,
        std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, bool preferShiftAlternate);

    XMLMenuItem(std::string title, std::string action, std::string keyEquivalent);
    // From an interface file: the state item's keys and an optional "element", XML text parsed
    // without a document type or entities and refused above maximumXMLSize.
    explicit XMLMenuItem(const platform::Coder& coder);
    XMLMenuItem(Designated, std::string title, std::string action, std::optional<QRVKKeyboard::KeyShortcut> keyShortcut,
        bool preferShiftAlternate);
    ~XMLMenuItem() override;

    std::string className() const override { return "VURIV.XMLMenuItem"; }

    const std::optional<platform::XMLElementModel>& element() const { return m_element; }
    void setElement(std::optional<platform::XMLElementModel> element) { m_element = std::move(element); }

    // The root element of XML text; throws platform::Error naming the fault when the text is too
    // large or malformed. No document type is read and no entity of one is expanded.
    static platform::XMLElementModel parseElement(std::string_view text);

private:
    std::optional<platform::XMLElementModel> m_element;
};

} // namespace VURIV
