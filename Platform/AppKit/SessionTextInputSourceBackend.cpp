#include "Platform/AppKit/SessionTextInputSourceBackend.hpp"

#include <pugixml.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace platform {

namespace {

    // XKB layouts (and layout-variant pairs) that have a layout of the platform's own.
    const std::map<std::string, std::string>& knownLayouts()
    {
        static const std::map<std::string, std::string> table {
            { "us", "US" },
            { "us(dvorak)", "Dvorak" },
            { "us(dvorak-l)", "Dvorak-Left" },
            { "us(dvorak-r)", "Dvorak-Right" },
            { "us(colemak)", "Colemak" },
            { "us(intl)", "USInternational-PC" },
            { "gb", "British" },
            { "ie", "Irish" },
            { "au", "Australian" },
            { "ca", "Canadian" },
            { "ca(fr)", "CanadianFrench-PC" },
            { "de", "German" },
            { "at", "Austrian" },
            { "ch", "SwissGerman" },
            { "ch(fr)", "SwissFrench" },
            { "fr", "French-PC" },
            { "be", "Belgian" },
            { "nl", "Dutch" },
            { "es", "Spanish-ISO" },
            { "latam", "LatinAmerican" },
            { "pt", "Portuguese" },
            { "br", "Brazilian-ABNT2" },
            { "it", "Italian-Pro" },
            { "dk", "Danish" },
            { "no", "Norwegian" },
            { "se", "Swedish-Pro" },
            { "fi", "Finnish" },
            { "is", "Icelandic" },
            { "fo", "Faroese" },
            { "ee", "Estonian" },
            { "lv", "Latvian" },
            { "lt", "Lithuanian" },
            { "pl", "PolishPro" },
            { "cz", "Czech" },
            { "sk", "Slovak" },
            { "hu", "Hungarian" },
            { "si", "Slovenian" },
            { "hr", "Croatian" },
            { "ro", "Romanian-Standard" },
            { "mt", "Maltese" },
            { "tr", "Turkish-QWERTY-PC" },
            { "tr(f)", "Turkish-Standard" },
            { "vn", "Vietnamese" },
            { "ru", "RussianWin" },
            { "ru(phonetic)", "Russian-Phonetic" },
            { "ua", "Ukrainian-PC" },
            { "by", "Byelorussian" },
            { "bg", "Bulgarian" },
            { "bg(phonetic)", "Bulgarian-Phonetic" },
            { "rs", "Serbian" },
            { "rs(latin)", "Serbian-Latin" },
            { "mk", "Macedonian" },
            { "kz", "Kazakh" },
            { "mn", "Mongolian-Cyrillic" },
            { "gr", "Greek" },
            { "il", "Hebrew-PC" },
            { "ara", "Arabic" },
            { "ir", "Persian-ISIRI2901" },
            { "th", "Thai" },
            { "kr", "2SetHangul" },
            { "am", "Armenian-HMQWERTY" },
            { "ge", "Georgian-QWERTY" },
            { "la", "Lao" },
            { "kh", "Khmer" },
            { "np", "Nepali" },
            { "lk", "Sinhala" },
            { "mm", "Myanmar" },
            { "bd", "Bangla" },
        };
        return table;
    }

    // Layouts whose letters are not Latin.
    const std::set<std::string>& nonLatinLayouts()
    {
        static const std::set<std::string> layouts { "am", "ara", "bd", "bg", "by", "cn", "ge", "gr", "il", "in", "ir",
            "kh", "kr", "kz", "la", "lk", "mk", "mm", "mn", "np", "pk", "rs", "ru", "th", "ua" };
        return layouts;
    }

    std::string key(const SessionTextInputSourceBackend::Layout& layout)
    {
        return layout.variant.empty() ? layout.layout : layout.layout + "(" + layout.variant + ")";
    }

    std::vector<std::string> splitList(const std::string& text)
    {
        std::vector<std::string> out;
        std::string piece;
        std::istringstream stream(text);
        while (std::getline(stream, piece, ','))
            out.push_back(piece);
        if (!text.empty() && text.back() == ',')
            out.emplace_back();
        return out;
    }

    std::string trimmedValue(std::string value)
    {
        auto first = value.find_first_not_of(" \t\r");
        auto last = value.find_last_not_of(" \t\r");
        value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }

    // Descriptions of layouts and variants from the XKB rules ("German", "German (no dead keys)").
    std::map<std::string, std::string> readDescriptions(const std::filesystem::path& rulesFile)
    {
        std::map<std::string, std::string> out;
        pugi::xml_document document;
        if (!document.load_file(rulesFile.c_str()))
            return out;
        for (auto layout : document.child("xkbConfigRegistry").child("layoutList").children("layout")) {
            auto item = layout.child("configItem");
            std::string name = item.child_value("name");
            out[name] = item.child_value("description");
            for (auto variant : layout.child("variantList").children("variant")) {
                auto variantItem = variant.child("configItem");
                out[name + "(" + variantItem.child_value("name") + ")"] = variantItem.child_value("description");
            }
        }
        return out;
    }

    TextInputSourceRef makeSource(const SessionTextInputSourceBackend::Layout& layout, const std::string& name)
    {
        return std::make_shared<TextInputSource>(std::map<std::string, std::string> {
            { TextInputSource::propertyLocalizedName, name },
            { TextInputSource::propertyInputSourceID, SessionTextInputSourceBackend::inputSourceID(layout) },
            { TextInputSource::propertyInputSourceCategory, TextInputSource::categoryKeyboard },
            { TextInputSource::propertyInputSourceType, TextInputSource::typeKeyboardLayout },
        });
    }

} // namespace

std::shared_ptr<SessionTextInputSourceBackend> SessionTextInputSourceBackend::fromSession()
{
    std::vector<Layout> layouts;
    if (const char* env = std::getenv("XKB_DEFAULT_LAYOUT"); env && *env) {
        const char* variants = std::getenv("XKB_DEFAULT_VARIANT");
        layouts = layoutsFromLists(env, variants ? variants : "");
    } else if (std::ifstream file("/etc/default/keyboard"); file) {
        std::stringstream text;
        text << file.rdbuf();
        layouts = layoutsFromKeyboardSettings(text.str());
    }
    if (layouts.empty())
        layouts.push_back({ "us", "" });
    return std::make_shared<SessionTextInputSourceBackend>(std::move(layouts));
}

SessionTextInputSourceBackend::SessionTextInputSourceBackend(
    std::vector<Layout> layouts, const std::filesystem::path& rulesFile)
    : m_layouts(std::move(layouts))
{
    auto descriptions = readDescriptions(rulesFile);
    auto nameOf = [&descriptions](const Layout& layout) {
        auto found = descriptions.find(key(layout));
        return found != descriptions.end() && !found->second.empty() ? found->second : key(layout);
    };
    for (const auto& layout : m_layouts)
        m_sources.push_back(makeSource(layout, nameOf(layout)));
    Layout us { "us", "" };
    m_asciiFallback = makeSource(us, nameOf(us));
}

std::vector<SessionTextInputSourceBackend::Layout> SessionTextInputSourceBackend::layoutsFromLists(
    const std::string& layouts, const std::string& variants)
{
    auto names = splitList(layouts);
    auto variantNames = splitList(variants);
    std::vector<Layout> out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto name = trimmedValue(names[i]);
        if (name.empty())
            continue;
        out.push_back({ name, i < variantNames.size() ? trimmedValue(variantNames[i]) : std::string() });
    }
    return out;
}

std::vector<SessionTextInputSourceBackend::Layout> SessionTextInputSourceBackend::layoutsFromKeyboardSettings(
    const std::string& text)
{
    std::string layouts;
    std::string variants;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        auto name = trimmedValue(line.substr(0, equals));
        if (name == "XKBLAYOUT")
            layouts = trimmedValue(line.substr(equals + 1));
        else if (name == "XKBVARIANT")
            variants = trimmedValue(line.substr(equals + 1));
    }
    return layoutsFromLists(layouts, variants);
}

std::string SessionTextInputSourceBackend::inputSourceID(const Layout& layout)
{
    auto& table = knownLayouts();
    if (auto found = table.find(key(layout)); found != table.end())
        return "com.apple.keylayout." + found->second;
    return "xkb:" + key(layout);
}

bool SessionTextInputSourceBackend::isASCIICapable(const Layout& layout)
{
    if (layout.layout == "rs" && layout.variant.starts_with("latin"))
        return true;
    return !nonLatinLayouts().contains(layout.layout);
}

std::vector<TextInputSourceRef> SessionTextInputSourceBackend::sources(bool)
{
    // The session's layouts are the installed ones as well: others are not known here.
    return m_sources;
}

std::vector<TextInputSourceRef> SessionTextInputSourceBackend::asciiCapableSources()
{
    std::vector<TextInputSourceRef> out;
    for (std::size_t i = 0; i < m_layouts.size(); ++i) {
        if (isASCIICapable(m_layouts[i]))
            out.push_back(m_sources[i]);
    }
    return out;
}

TextInputSourceRef SessionTextInputSourceBackend::currentKeyboard()
{
    return m_sources.empty() ? m_asciiFallback : m_sources.front();
}

TextInputSourceRef SessionTextInputSourceBackend::currentKeyboardLayout()
{
    return currentKeyboard();
}

TextInputSourceRef SessionTextInputSourceBackend::currentASCIICapableKeyboard()
{
    auto ascii = asciiCapableSources();
    return ascii.empty() ? m_asciiFallback : ascii.front();
}

TextInputSourceRef SessionTextInputSourceBackend::currentASCIICapableKeyboardLayout()
{
    return currentASCIICapableKeyboard();
}

} // namespace platform
