// Fuzz target for key shortcuts from stored settings: XML text read through the document model, or a
// property list holding the dictionary form. What is read is shown, and written and read again to the
// same shortcut. Refusals are nothing or platform::Error; anything else is a finding.
#include "Fuzz/Seeds.hpp"

#include "QRVKKeyboard/Keyboard/KeyShortcut.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

using namespace platform;
using QRVKKeyboard::KeyShortcut;

namespace {

void check(const KeyShortcut& shortcut)
{
    (void)shortcut.stringValue();
    (void)shortcut.keyEquivalentAndFlags(true);
    auto same = [&](const std::optional<KeyShortcut>& again) {
        // The exclusive flag is stored only beside modifiers.
        return again && again->key == shortcut.key && again->modifiers == shortcut.modifiers
            && (!shortcut.modifiers.isModified() || again->exclusiveModifiers == shortcut.exclusiveModifiers);
    };
    if (!same(KeyShortcut::fromXML(XMLDocumentModel::parse(shortcut.toXML().xmlString()).rootElement().value())))
        std::abort();
    if (!same(KeyShortcut::fromDictionary(shortcut.toDictionary())))
        std::abort();
}

std::string list(ValueDictionary dictionary)
{
    auto data = PropertyList::write(Value(std::move(dictionary)), PropertyList::Format::binary);
    return std::string(data.begin(), data.end());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize({
        { "xml", "<keyShortcut keyCode=\"1\" keyModifiers=\"cmd,sh\" exclusiveModifiers=\"true\"/>" },
        { "xml plain", "\xEF\xBB\xBF<?xml version=\"1.0\"?><keyShortcut keyCode=\"49\"/>" },
        { "xml bad", "<keyShortcut keyCode=\"99999\" keyModifiers=\",,x\"/>" },
        { "dictionary", list({ { "keyCode", Value(1) }, { "keyModifiers", Value("cmd,opt") },
                            { "exclusiveModifiers", Value(false) } }) },
        { "dictionary odd", list({ { "keyCode", Value(-1) }, { "keyModifiers", Value(3) } }) },
    });
    fuzz::writeSeeds(fuzz::hostileXML("keyShortcut SYSTEM \"x\"", "<keyShortcut keyCode=\"1\"/>"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    try {
        if (size >= 6 && std::string_view(reinterpret_cast<const char*>(bytes), 6) == "bplist") {
            auto value = PropertyList::read(Data(bytes, bytes + size));
            if (auto dictionary = value.dictionaryValue())
                if (auto shortcut = KeyShortcut::fromDictionary(*dictionary))
                    check(*shortcut);
            return 0;
        }
        auto document = XMLDocumentModel::parse(fuzz::text(bytes, size));
        if (auto root = document.rootElement())
            if (auto shortcut = KeyShortcut::fromXML(*root))
                check(*shortcut);
    } catch (const Error&) {
    }
    return 0;
}
