/*
 * Menu items that can carry a parsed XML element. Decoding reads an optional "element" string
 * through parseElement, which enforces a size limit and requires a root element. A parse error is
 * reported to the coder instead of being thrown from the constructor.
 */
#include "VURIV/Menus/XMLMenuItem.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

namespace VURIV {

using namespace platform;

std::shared_ptr<XMLMenuItem> XMLMenuItem::make(std::string title, std::string action,
    std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, bool preferShiftAlternate)
{
    return makeDesignated<XMLMenuItem>(
        std::move(title), std::move(action), std::move(keyShortcut), preferShiftAlternate);
}

XMLMenuItem::XMLMenuItem(std::string title, std::string action, std::string keyEquivalent)
    : ClosureMenuItem(std::move(title), std::move(action), std::move(keyEquivalent))
{
}

XMLMenuItem::XMLMenuItem(const Coder& coder)
    : ClosureMenuItem(coder)
{
    if (auto text = coder.decodeString("element")) {
        try {
            // On failure m_element is left unset and decoding continues, with the error given to
            // coder.fail.
            m_element = parseElement(*text);
        } catch (const Error& error) {
            coder.fail("property 'element': " + error.localizedDescription());
        }
    }
}

XMLMenuItem::XMLMenuItem(Designated designated, std::string title, std::string action,
    std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, bool preferShiftAlternate)
    : ClosureMenuItem(designated, std::move(title), std::move(action), std::move(keyShortcut), preferShiftAlternate)
{
}

XMLMenuItem::~XMLMenuItem()
{
    m_element.reset();
}

XMLElementModel XMLMenuItem::parseElement(std::string_view text)
{
    // The size is counted in bytes of the text and checked before any parsing, so oversized input
    // is never handed to the parser.
    if (text.size() > maximumXMLSize)
        throw QRVKUtils::makeError(
            "The XML of a menu item is larger than " + std::to_string(maximumXMLSize) + " bytes");
    // The platform's parser skips a document type declaration and expands no entity of it.
    auto root = XMLDocumentModel::parse(text).rootElement();
    // Text that parses but has no root element is rejected with its own error.
    if (!root)
        throw QRVKUtils::makeError("The XML of a menu item has no root element");
    return *root;
}

} // namespace VURIV
