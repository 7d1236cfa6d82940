/*
 * Builds the list of keyboard sources for the platform's text-input-source API from the desktop
 * session and tracks which one is current. `readSession` tries a chain of places in order: the
 * desktop settings' source list, the user's kxkbrc, the X server's groups, the XKB_DEFAULT
 * environment variables, /etc/default/keyboard, and finally "us". `setSession` turns the resulting
 * entries into TextInputSource objects, reusing those for entries that stay. The X keyboard
 * watcher and the settings watcher both call `sessionChanged`, which rereads the session and posts
 * a change notification. `m_mutex` guards the entries, sources, current index and last X state,
 * while `m_readMutex` keeps rereads from overlapping.
 */
#include "Platform/AppKit/SessionTextInputSourceBackend.hpp"

#include "Platform/AppKit/DesktopSettingsWatcher.hpp"
#include "Platform/Foundation/CheckedXML.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

namespace platform {

namespace {

    // XKB layouts (and layout-variant pairs) that have a layout of the platform's own.
    const std::map<std::string, std::string>& knownLayouts()
    {
        // Keys have the form that `key()` produces, name or name(variant). `inputSourceID` adds
        // the platform's keylayout prefix to the value found here.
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

    // IBus engines that have an input method of the platform's own.
    const std::map<std::string, std::string>& knownEngines()
    {
        // Keyed by the exact engine name; the lookup is case-sensitive. Several engines map to the
        // same input method.
        static const std::map<std::string, std::string> table {
            { "anthy", "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese" },
            { "mozc-jp", "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese" },
            { "kkc", "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese" },
            { "hangul", "com.apple.inputmethod.Korean.2SetKorean" },
            { "libpinyin", "com.apple.inputmethod.SCIM.ITABC" },
            { "pinyin", "com.apple.inputmethod.SCIM.ITABC" },
            { "chewing", "com.apple.inputmethod.TCIM.Zhuyin" },
            { "cangjie", "com.apple.inputmethod.TCIM.Cangjie" },
            { "Unikey", "com.apple.inputmethod.VietnameseIM" },
        };
        return table;
    }

    // Layouts whose letters are not Latin.
    const std::set<std::string>& nonLatinLayouts()
    {
        // This is checked by layout name only. `isASCIICapable` decides the one variant exception
        // before it gets here.
        static const std::set<std::string> layouts { "am", "ara", "bd", "bg", "by", "cn", "ge", "gr", "il", "in", "ir",
            "kh", "kr", "kz", "la", "lk", "mk", "mm", "mn", "np", "pk", "rs", "ru", "th", "ua" };
        return layouts;
    }

    using Entry = SessionTextInputSourceBackend::Entry;

    std::string key(const Entry& entry)
    {
        // For example, layout "de" with variant "nodeadkeys" gives "de(nodeadkeys)". This is the
        // same form the rules descriptions and `knownLayouts` use as keys.
        return entry.variant.empty() ? entry.name : entry.name + "(" + entry.variant + ")";
    }

    std::vector<std::string> splitList(const std::string& text)
    {
        // getline drops a trailing empty piece, so one is added back: "us,de," gives us, de, "".
        // This keeps positions aligned with a variant list. An empty text gives no pieces.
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
        // Strips spaces, tabs and carriage returns, then one matching pair of single or double
        // quotes. For example, ` "de" ` becomes de. A blank value becomes empty.
        auto first = value.find_first_not_of(" \t\r");
        auto last = value.find_last_not_of(" \t\r");
        value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }

    // The value of `name=` lines in a settings text (the last one wins).
    std::string settingValue(const std::string& text, const std::string& name)
    {
        std::string value;
        std::istringstream stream(text);
        std::string line;
        // Lines without "=" are skipped, and names are compared after trimming. A missing setting
        // gives an empty string, which `layoutsFromLists` turns into no entries.
        while (std::getline(stream, line)) {
            auto equals = line.find('=');
            if (equals != std::string::npos && trimmedValue(line.substr(0, equals)) == name)
                value = trimmedValue(line.substr(equals + 1));
        }
        return value;
    }

    std::optional<std::string> readFile(const std::filesystem::path& path)
    {
        std::ifstream file(path);
        // A file that cannot be opened gives nullopt. Callers then move on to the next place in
        // the chain.
        if (!file)
            return std::nullopt;
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Descriptions of layouts and variants from the XKB rules ("German", "German (no dead keys)").
    std::map<std::string, std::string> readDescriptions(const std::filesystem::path& rulesFile)
    {
        std::map<std::string, std::string> out;
        pugi::xml_document document;
        // A rules file that is missing, too large or malformed gives an empty map. `makeSource`
        // then names each layout by its key.
        try {
            auto data = FileManager::defaultManager().contents(rulesFile.string(), SessionTextInputSourceBackend::maximumRulesSize);
            CheckedXMLOptions reading;
            reading.maximumSize = SessionTextInputSourceBackend::maximumRulesSize;
            readCheckedXML(
                std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), document, reading);
        } catch (const Error&) {
            return out;
        }
        for (auto layout : document.child("xkbConfigRegistry").child("layoutList").children("layout")) {
            auto item = layout.child("configItem");
            std::string name = item.child_value("name");
            out[name] = item.child_value("description");
            for (auto variant : layout.child("variantList").children("variant")) {
                auto variantItem = variant.child("configItem");
                // Variant keys are stored as layout(variant), matching `key()`. That lets
                // `makeSource` find "German (no dead keys)" for de(nodeadkeys).
                out[name + "(" + variantItem.child_value("name") + ")"] = variantItem.child_value("description");
            }
        }
        return out;
    }

} // namespace

SessionTextInputSourceBackend::Session SessionTextInputSourceBackend::readSession(
    const std::optional<XKeyboardWatcher::State>& x, const SettingsReader& settings)
{
    Session session;
    auto& entries = session.entries;
    if (auto text = settings(std::string(gnomeSettingsPath) + "sources")) {
        // Text that cannot be parsed counts as an empty list, so the chain below still runs.
        entries = entriesFromGNOMESources(*text).value_or(std::vector<Entry> {});
        // The most recently used source is the current one.
        auto recent = settings(std::string(gnomeSettingsPath) + "mru-sources");
        auto used = recent ? entriesFromGNOMESources(*recent) : std::nullopt;
        if (used && !used->empty()) {
            // Entries are matched by equality. If the most recent source is not in the list, the
            // current index is left unchanged here and clamped at the end.
            auto found = std::find(entries.begin(), entries.end(), used->front());
            if (found != entries.end())
                session.current = std::size_t(found - entries.begin());
        }
        // A settings list that yields no entries falls through to the other places.
        if (!entries.empty())
            return session;
    }
    // The other lists are the X server's groups, in order: its group is the current one.
    if (x)
        session.current = x->group;
    std::filesystem::path config;
    // XDG_CONFIG_HOME is preferred, then HOME/.config. With neither set, the kxkbrc step is
    // skipped.
    if (const char* home = std::getenv("XDG_CONFIG_HOME"); home && *home)
        config = home;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    if (!config.empty()) {
        if (auto text = readFile(config / "kxkbrc"))
            entries = layoutsFromKDESettings(*text);
    }
    if (entries.empty() && x)
        entries = layoutsFromLists(x->layouts, x->variants);
    if (entries.empty()) {
        if (const char* env = std::getenv("XKB_DEFAULT_LAYOUT"); env && *env) {
            const char* variants = std::getenv("XKB_DEFAULT_VARIANT");
            // An unset variant variable means every layout has no variant.
            entries = layoutsFromLists(env, variants ? variants : "");
        }
    }
    if (entries.empty()) {
        if (auto text = readFile("/etc/default/keyboard"))
            entries = layoutsFromKeyboardSettings(*text);
    }
    // Last resort, so the session is never empty.
    if (entries.empty())
        entries.push_back(layout("us"));
    // For example, X group 2 with only two entries gives index 0.
    if (session.current >= entries.size())
        session.current = 0;
    return session;
}

std::shared_ptr<SessionTextInputSourceBackend> SessionTextInputSourceBackend::fromSession(SettingsReader settings)
{
    // The backend starts empty; `watchSession` then fills it from the real session. Without a
    // reader given, the desktop settings watcher's own reader is used.
    auto backend = std::make_shared<SessionTextInputSourceBackend>(std::vector<Entry> {});
    backend->m_settingsReader = settings ? std::move(settings) : SettingsReader(&DesktopSettingsWatcher::read);
    backend->watchSession();
    return backend;
}

SessionTextInputSourceBackend::SessionTextInputSourceBackend(
    std::vector<Entry> entries, std::size_t current, const std::filesystem::path& rulesFile)
    : m_descriptions(readDescriptions(rulesFile))
{
    m_usFallback = makeSource(layout("us"));
    setSession({ std::move(entries), current });
}

SessionTextInputSourceBackend::~SessionTextInputSourceBackend()
{
    // The watchers' handlers call into this object: stop them before anything else goes.
    m_xKeyboard.reset();
    m_settings.reset();
}

TextInputSourceRef SessionTextInputSourceBackend::makeSource(const Entry& entry) const
{
    // Layouts take their rules description when it is non-empty. Input methods, and layouts
    // without a description, are named by their key.
    std::string name = key(entry);
    if (entry.kind == Entry::Kind::layout) {
        auto found = m_descriptions.find(key(entry));
        if (found != m_descriptions.end() && !found->second.empty())
            name = found->second;
    }
    bool layout = entry.kind == Entry::Kind::layout;
    return std::make_shared<TextInputSource>(std::map<std::string, std::string> {
        { TextInputSource::propertyLocalizedName, name },
        { TextInputSource::propertyInputSourceID, inputSourceID(entry) },
        { TextInputSource::propertyInputSourceCategory, TextInputSource::categoryKeyboard },
        { TextInputSource::propertyInputSourceType,
            layout ? TextInputSource::typeKeyboardLayout : TextInputSource::typeKeyboardInputMethodWithoutModes },
    });
}

bool SessionTextInputSourceBackend::setSession(Session session)
{
    // The index is clamped before the comparison, so an out-of-range index counts as 0.
    if (session.current >= session.entries.size())
        session.current = 0;
    std::vector<TextInputSourceRef> sources;
    std::lock_guard lock(m_mutex);
    // An unchanged session returns false, which keeps `sessionChanged` from posting a
    // notification.
    if (session.entries == m_entries && session.current == m_current)
        return false;
    for (const auto& entry : session.entries) {
        // An entry that stays keeps its existing TextInputSource object, so a reference handed out
        // earlier still matches. When entries repeat, each copy reuses the first match.
        auto kept = std::find(m_entries.begin(), m_entries.end(), entry);
        sources.push_back(
            kept != m_entries.end() ? m_sources[std::size_t(kept - m_entries.begin())] : makeSource(entry));
    }
    // Entries and sources are replaced together under the lock, so they stay index-parallel for
    // the readers below.
    m_entries = std::move(session.entries);
    m_sources = std::move(sources);
    m_current = session.current;
    return true;
}

void SessionTextInputSourceBackend::watchSession()
{
    // A watcher callback that arrives during start waits on this lock in `sessionChanged` until
    // the first read is in place.
    std::lock_guard reading(m_readMutex);
    // The handler records the new X state under `m_mutex` first, so that the reread sees it.
    m_xKeyboard = XKeyboardWatcher::start([this](const XKeyboardWatcher::State& state) {
        {
            std::lock_guard lock(m_mutex);
            m_xState = state;
        }
        sessionChanged();
    });
    std::optional<XKeyboardWatcher::State> x;
    if (m_xKeyboard) {
        std::lock_guard lock(m_mutex);
        // A change reported already is at least as new as the state read at the start.
        if (!m_xState)
            m_xState = m_xKeyboard->state();
        x = m_xState;
    }
    // Any change under the session settings path triggers a full reread.
    m_settings = DesktopSettingsWatcher::start(gnomeSettingsPath, [this] { sessionChanged(); });
    setSession(readSession(x, m_settingsReader));
}

void SessionTextInputSourceBackend::sessionChanged()
{
    // Rereads run one at a time, so two changes close together are applied in order.
    std::lock_guard reading(m_readMutex);
    std::optional<XKeyboardWatcher::State> x;
    {
        std::lock_guard lock(m_mutex);
        // The state is copied out, and the files are read without holding `m_mutex`, so queries
        // are not blocked during a reread.
        x = m_xState;
    }
    if (setSession(readSession(x, m_settingsReader)))
        TextInputSources::postKeyboardSelectionDidChange();
}

std::vector<Entry> SessionTextInputSourceBackend::layoutsFromLists(
    const std::string& layouts, const std::string& variants)
{
    // Layouts and variants pair by position: "us,de" with ",nodeadkeys" gives us and
    // de(nodeadkeys). An empty name is skipped, but it still uses up its variant slot.
    auto names = splitList(layouts);
    auto variantNames = splitList(variants);
    std::vector<Entry> out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto name = trimmedValue(names[i]);
        if (name.empty())
            continue;
        out.push_back(layout(name, i < variantNames.size() ? trimmedValue(variantNames[i]) : std::string()));
    }
    return out;
}

std::vector<Entry> SessionTextInputSourceBackend::layoutsFromKeyboardSettings(const std::string& text)
{
    // Reads lines such as XKBLAYOUT="us,de".
    return layoutsFromLists(settingValue(text, "XKBLAYOUT"), settingValue(text, "XKBVARIANT"));
}

std::vector<Entry> SessionTextInputSourceBackend::layoutsFromKDESettings(const std::string& text)
{
    return layoutsFromLists(settingValue(text, "LayoutList"), settingValue(text, "VariantList"));
}

std::optional<std::vector<Entry>> SessionTextInputSourceBackend::entriesFromGNOMESources(const std::string& text)
{
    // A list of ('kind', 'id') pairs as GVariant text; an empty list may carry its type ("@a(ss) []").
    // Parsed by hand: only this one shape is read, and anything else is refused.
    std::string_view rest = text;
    auto skipBlanks = [&rest] {
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
            rest.remove_prefix(1);
    };
    auto take = [&rest, &skipBlanks](char c) {
        skipBlanks();
        if (rest.empty() || rest.front() != c)
            return false;
        rest.remove_prefix(1);
        return true;
    };
    auto quoted = [&rest, &skipBlanks]() -> std::optional<std::string> {
        skipBlanks();
        if (rest.empty() || (rest.front() != '\'' && rest.front() != '"'))
            return std::nullopt;
        char quote = rest.front();
        auto end = rest.find(quote, 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string value(rest.substr(1, end - 1));
        rest.remove_prefix(end + 1);
        return value;
    };
    skipBlanks();
    // The optional type annotation is dropped, so "@a(ss) []" parses as an empty list.
    if (rest.starts_with("@a(ss)"))
        rest.remove_prefix(6);
    if (!take('['))
        return std::nullopt;
    std::vector<Entry> out;
    bool first = true;
    // Items must be separated by commas. Example: "[('xkb', 'us'), ('ibus', 'anthy')]" gives
    // layout us and input method anthy. A quoted value ends at the next matching quote.
    while (!take(']')) {
        if (!first && !take(','))
            return std::nullopt;
        first = false;
        std::optional<std::string> kind;
        std::optional<std::string> id;
        if (!take('(') || !(kind = quoted()) || !take(',') || !(id = quoted()) || !take(')'))
            return std::nullopt;
        // Pairs of other kinds, or with an empty id, are parsed and then left out.
        if (*kind == "xkb" && !id->empty()) {
            // "de+nodeadkeys": layout and variant.
            auto plus = id->find('+');
            out.push_back(plus == std::string::npos ? layout(*id) : layout(id->substr(0, plus), id->substr(plus + 1)));
        } else if (*kind == "ibus" && !id->empty()) {
            out.push_back(inputMethod(*id));
        }
    }
    skipBlanks();
    // Anything after the closing bracket rejects the whole text.
    if (!rest.empty())
        return std::nullopt;
    return out;
}

std::string SessionTextInputSourceBackend::inputSourceID(const Entry& entry)
{
    if (entry.kind == Entry::Kind::inputMethod) {
        auto& engines = knownEngines();
        // An unknown engine such as "foo" becomes "ibus:foo".
        if (auto found = engines.find(entry.name); found != engines.end())
            return found->second;
        return "ibus:" + entry.name;
    }
    auto& table = knownLayouts();
    // "us(dvorak)" maps to the platform's Dvorak layout ID. An unknown layout "xx(yy)" becomes
    // "xkb:xx(yy)".
    if (auto found = table.find(key(entry)); found != table.end())
        return "com.apple.keylayout." + found->second;
    return "xkb:" + key(entry);
}

bool SessionTextInputSourceBackend::isASCIICapable(const Entry& entry)
{
    // Input methods are never counted as ASCII-capable. A layout is, unless its name is in the
    // non-Latin set; the Serbian Latin variants are the exception.
    if (entry.kind == Entry::Kind::inputMethod)
        return false;
    if (entry.name == "rs" && entry.variant.starts_with("latin"))
        return true;
    return !nonLatinLayouts().contains(entry.name);
}

std::vector<TextInputSourceRef> SessionTextInputSourceBackend::sources(bool)
{
    // The session's sources are the installed ones as well: others are not known here.
    std::lock_guard lock(m_mutex);
    return m_sources;
}

std::vector<TextInputSourceRef> SessionTextInputSourceBackend::asciiCapableSources()
{
    std::lock_guard lock(m_mutex);
    return asciiCapableSourcesLocked();
}

// The caller must hold `m_mutex`. The loop relies on `m_entries` and `m_sources` being
// index-parallel.
std::vector<TextInputSourceRef> SessionTextInputSourceBackend::asciiCapableSourcesLocked() const
{
    std::vector<TextInputSourceRef> out;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (isASCIICapable(m_entries[i]))
            out.push_back(m_sources[i]);
    }
    return out;
}

TextInputSourceRef SessionTextInputSourceBackend::currentKeyboard()
{
    std::lock_guard lock(m_mutex);
    // `setSession` keeps `m_current` in range whenever there are sources.
    return m_sources.empty() ? m_usFallback : m_sources[m_current];
}

TextInputSourceRef SessionTextInputSourceBackend::currentKeyboardLayout()
{
    std::lock_guard lock(m_mutex);
    if (m_sources.empty())
        return m_usFallback;
    if (m_entries[m_current].kind == Entry::Kind::layout)
        return m_sources[m_current];
    // An input method types through the session's first layout.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].kind == Entry::Kind::layout)
            return m_sources[i];
    }
    return m_usFallback;
}

TextInputSourceRef SessionTextInputSourceBackend::currentASCIICapableKeyboard()
{
    std::lock_guard lock(m_mutex);
    // If the current source cannot type ASCII, the first one in the session that can is used, and
    // failing that the "us" fallback.
    if (!m_sources.empty() && isASCIICapable(m_entries[m_current]))
        return m_sources[m_current];
    auto ascii = asciiCapableSourcesLocked();
    return ascii.empty() ? m_usFallback : ascii.front();
}

TextInputSourceRef SessionTextInputSourceBackend::currentASCIICapableKeyboardLayout()
{
    // Returns the same choice as `currentASCIICapableKeyboard`, which may be an input-method
    // source and not a layout.
    return currentASCIICapableKeyboard();
}

} // namespace platform
