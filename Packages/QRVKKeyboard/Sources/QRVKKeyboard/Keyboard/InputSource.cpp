/*
 * Maps each InputSource::ID to its raw identifier string and back, and each Category and
 * SourceType to the platform's TextInputSource strings and back. The ID case list lives once in
 * idEntries. On first use, idTables builds three static tables from it: a vector of raw values
 * indexed by the enumeration's value, a map from raw value to ID, and the IDs in table order.
 * Every ID lookup reads those tables for the rest of the program. Category and source-type strings
 * are found by position in two pointer arrays, so their order must follow the enumerations.
 * description, the stream operator and the hash build on rawValue.
 */
#include "QRVKKeyboard/Keyboard/InputSource.hpp"

#include "Platform/AppKit/TextInputSource.hpp"

#include <array>
#include <unordered_map>
#include <utility>

namespace QRVKKeyboard::Keyboard {

namespace {

    using ID = InputSource::ID;

    // One row of the case table: an ID and its raw identifier as a string literal, which lets the
    // whole table be constexpr.
    struct IDEntry {
        ID id;
        const char* rawValue;
    };

    // In declaration order; the case list is written once, here and in the enumeration.
    constexpr std::array<IDEntry, InputSource::idCount> idEntries { {
        { ID::assistiveControl, "com.apple.inputmethod.AssistiveControl" },
        { ID::emojiAndSymbols, "com.apple.CharacterPaletteIM" },
        { ID::emojiFunctionRowIMExtension, "com.apple.inputmethod.EmojiFunctionRowItem" },
        { ID::dictation, "com.apple.inputmethod.ironwood" },
        { ID::pluginIM, "com.apple.inputmethod.PluginIM" },
        { ID::pressAndHold, "com.apple.PressAndHold" },
        { ID::abc, "com.apple.keylayout.ABC" },
        { ID::abcExtended, "com.apple.keylayout.USExtended" },
        { ID::abcIndia, "com.apple.keylayout.ABC-India" },
        { ID::australian, "com.apple.keylayout.Australian" },
        { ID::british, "com.apple.keylayout.British" },
        { ID::britishPC, "com.apple.keylayout.British-PC" },
        { ID::canadianEnglish, "com.apple.keylayout.Canadian" },
        { ID::colemak, "com.apple.keylayout.Colemak" },
        { ID::dvorak, "com.apple.keylayout.Dvorak" },
        { ID::dvorakLeftHanded, "com.apple.keylayout.Dvorak-Left" },
        { ID::dvorakQWERTYCmd, "com.apple.keylayout.DVORAK-QWERTYCMD" },
        { ID::dvorakRightHanded, "com.apple.keylayout.Dvorak-Right" },
        { ID::englishQWERTY, "com.apple.SyntheticRomanMode" },
        { ID::us, "com.apple.keylayout.US" },
        { ID::usInternationalPC, "com.apple.keylayout.USInternational-PC" },
        { ID::irish, "com.apple.keylayout.Irish" },
        { ID::irishExtended, "com.apple.keylayout.IrishExtended" },
        { ID::abcQWERTZ, "com.apple.keylayout.ABC-QWERTZ" },
        { ID::austrian, "com.apple.keylayout.Austrian" },
        { ID::german, "com.apple.keylayout.German" },
        { ID::germanStandard, "com.apple.keylayout.German-DIN-2137" },
        { ID::swissGerman, "com.apple.keylayout.SwissGerman" },
        { ID::latinAmerican, "com.apple.keylayout.LatinAmerican" },
        { ID::spanish, "com.apple.keylayout.Spanish-ISO" },
        { ID::spanishLegacy, "com.apple.keylayout.Spanish" },
        { ID::ainu, "com.apple.inputmethod.Ainu" },
        { ID::ainuIM, "com.apple.inputmethod.AinuIM.Ainu" },
        { ID::albanian, "com.apple.keylayout.Albanian" },
        { ID::geez, "com.apple.keylayout.Geez-QWERTY" },
        { ID::arabic, "com.apple.keylayout.Arabic" },
        { ID::arabic123, "com.apple.keylayout.Arabic-NorthAfrica" },
        { ID::arabicAZERTY, "com.apple.keylayout.Arabic-AZERTY" },
        { ID::arabicPC, "com.apple.keylayout.ArabicPC" },
        { ID::arabicQWERTY, "com.apple.keylayout.Arabic-QWERTY" },
        { ID::armenianHMQWERTY, "com.apple.keylayout.Armenian-HMQWERTY" },
        { ID::armenianWesternQWERTY, "com.apple.keylayout.Armenian-WesternQWERTY" },
        { ID::assamese, "com.apple.keylayout.Assamese" },
        { ID::syriacArabic, "com.apple.keylayout.Syriac-Arabic" },
        { ID::syriacQWERTY, "com.apple.keylayout.Syriac-QWERTY" },
        { ID::azerbaijaniAzeri, "com.apple.keylayout.Azeri" },
        { ID::bangla, "com.apple.keylayout.Bangla" },
        { ID::banglaQWERTY, "com.apple.keylayout.Bangla-QWERTY" },
        { ID::belarusian, "com.apple.keylayout.Byelorussian" },
        { ID::bodo, "com.apple.keylayout.Bodo" },
        { ID::bulgarian, "com.apple.keylayout.Bulgarian" },
        { ID::bulgarianQWERTY, "com.apple.keylayout.Bulgarian-Phonetic" },
        { ID::burmeseMyanmar, "com.apple.keylayout.Myanmar" },
        { ID::burmeseMyanmarQWERTY, "com.apple.keylayout.Myanmar-QWERTY" },
        { ID::cherokeeNation, "com.apple.keylayout.Cherokee-Nation" },
        { ID::cherokeeQWERTY, "com.apple.keylayout.Cherokee-QWERTY" },
        { ID::chineseCantoneseTraditional, "com.apple.inputmethod.TYIM" },
        { ID::chineseCangjieCantonese, "com.apple.inputmethod.TYIM.Cangjie" },
        { ID::chineseStrokeCantoneseIM, "com.apple.inputmethod.TYIM.Stroke" },
        { ID::chineseStrokeCantoneseKL, "com.apple.keylayout.TraditionalWubihuaKeyboard" },
        { ID::chineseSuchengCantonese, "com.apple.inputmethod.TYIM.Sucheng" },
        { ID::chineseTrackpadHandwriting, "com.apple.inputmethod.ChineseHandwriting" },
        { ID::chineseSimplified, "com.apple.inputmethod.SCIM" },
        { ID::chinesePinyinSimplifiedKL, "com.apple.keylayout.PinyinKeyboard" },
        { ID::chinesePinyinSimplifiedIM, "com.apple.inputmethod.SCIM.ITABC" },
        { ID::chineseShuangpinSimplified, "com.apple.inputmethod.SCIM.Shuangpin" },
        { ID::chineseStrokeSimplifiedKL, "com.apple.keylayout.WubihuaKeyboard" },
        { ID::chineseStrokeSimplifiedIM, "com.apple.inputmethod.SCIM.WBH" },
        { ID::chineseWubiSimplified, "com.apple.inputmethod.SCIM.WBX" },
        { ID::chineseTraditional, "com.apple.inputmethod.TCIM" },
        { ID::chineseCangjieTraditionalIM, "com.apple.inputmethod.TCIM.Cangjie" },
        { ID::chineseCangjie, "com.apple.keylayout.CangjieKeyboard" },
        { ID::chinesePinyinTraditionalKL, "com.apple.keylayout.TraditionalPinyinKeyboard" },
        { ID::chinesePinyinTraditionalIM, "com.apple.inputmethod.TCIM.Pinyin" },
        { ID::chineseShuangpinTraditional, "com.apple.inputmethod.TCIM.Shuangpin" },
        { ID::chineseStrokeTraditionalIM, "com.apple.inputmethod.TCIM.WBH" },
        { ID::chineseSuchengTraditional, "com.apple.inputmethod.TCIM.Jianyi" },
        { ID::chineseZhuyinTraditional, "com.apple.inputmethod.TCIM.Zhuyin" },
        { ID::chineseZhuyin, "com.apple.keylayout.ZhuyinBopomofo" },
        { ID::chineseZhuyinEtenIM, "com.apple.inputmethod.TCIM.ZhuyinEten" },
        { ID::chineseZhuyinEtenKL, "com.apple.keylayout.ZhuyinEten" },
        { ID::croatian, "com.apple.keylayout.Croatian" },
        { ID::croatianPC, "com.apple.keylayout.Croatian-PC" },
        { ID::czech, "com.apple.keylayout.Czech" },
        { ID::czechQWERTY, "com.apple.keylayout.Czech-QWERTY" },
        { ID::danish, "com.apple.keylayout.Danish" },
        { ID::dhivehi, "com.apple.keylayout.Dhivehi-QWERTY" },
        { ID::dogri, "com.apple.keylayout.Dogri" },
        { ID::dutch, "com.apple.keylayout.Dutch" },
        { ID::belgian, "com.apple.keylayout.Belgian" },
        { ID::estonian, "com.apple.keylayout.Estonian" },
        { ID::faroese, "com.apple.keylayout.Faroese" },
        { ID::finnish, "com.apple.keylayout.Finnish" },
        { ID::finnishExtended, "com.apple.keylayout.FinnishExtended" },
        { ID::finnishSamiPC, "com.apple.keylayout.FinnishSami-PC" },
        { ID::abcAZERTY, "com.apple.keylayout.ABC-AZERTY" },
        { ID::canadianFrenchCSA, "com.apple.keylayout.Canadian-CSA" },
        { ID::canadianFrenchPC, "com.apple.keylayout.CanadianFrench-PC" },
        { ID::french, "com.apple.keylayout.French" },
        { ID::frenchNumerical, "com.apple.keylayout.French-numerical" },
        { ID::frenchPC, "com.apple.keylayout.French-PC" },
        { ID::swissFrench, "com.apple.keylayout.SwissFrench" },
        { ID::fulaAdlam, "com.apple.keylayout.Adlam-QWERTY" },
        { ID::georgianQWERTY, "com.apple.keylayout.Georgian-QWERTY" },
        { ID::greek, "com.apple.keylayout.Greek" },
        { ID::greekPolytonic, "com.apple.keylayout.GreekPolytonic" },
        { ID::gujarati, "com.apple.keylayout.Gujarati" },
        { ID::gujaratiQWERTY, "com.apple.keylayout.Gujarati-QWERTY" },
        { ID::hawaiian, "com.apple.keylayout.Hawaiian" },
        { ID::hebrew, "com.apple.keylayout.Hebrew" },
        { ID::hebrewPC, "com.apple.keylayout.Hebrew-PC" },
        { ID::hebrewQWERTY, "com.apple.keylayout.Hebrew-QWERTY" },
        { ID::hindiKL, "com.apple.keylayout.Devanagari" },
        { ID::hindiIM, "com.apple.inputmethod.HindiIM" },
        { ID::hindiRomanDeva, "com.apple.inputmethod.HindiIM.RomanDeva" },
        { ID::hindiDevanagariQWERTY, "com.apple.keylayout.Devanagari-QWERTY" },
        { ID::hungarian, "com.apple.keylayout.Hungarian" },
        { ID::hungarianQWERTY, "com.apple.keylayout.Hungarian-QWERTY" },
        { ID::icelandic, "com.apple.keylayout.Icelandic" },
        { ID::igbo, "com.apple.keylayout.Igbo" },
        { ID::inuktitutNunavut, "com.apple.keylayout.Inuktitut-Nunavut" },
        { ID::inuktitutNutaaq, "com.apple.keylayout.Inuktitut-Nutaaq" },
        { ID::inuktitutNunavik, "com.apple.keylayout.InuttitutNunavik" },
        { ID::inuktitutQWERTY, "com.apple.keylayout.Inuktitut-QWERTY" },
        { ID::italian, "com.apple.keylayout.Italian-Pro" },
        { ID::italianQZERTY, "com.apple.keylayout.Italian" },
        { ID::japaneseKanaKL, "com.apple.keylayout.KANA" },
        { ID::japaneseKanaIM, "com.apple.inputmethod.Kotoeri.KanaTyping.Japanese" },
        { ID::japaneseKanaPalette, "com.apple.50onPaletteIM" },
        { ID::japaneseKatakana, "com.apple.inputmethod.Kotoeri.KanaTyping.Japanese.Katakana" },
        { ID::japaneseHalfWidthKatakana, "com.apple.inputmethod.Kotoeri.KanaTyping.Japanese.HalfWidthKana" },
        { ID::japaneseRomaji, "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese" },
        { ID::japaneseKanaRoman, "com.apple.inputmethod.Kotoeri.KanaTyping.Roman" },
        { ID::japaneseFullWidthRomaji, "com.apple.inputmethod.Kotoeri.KanaTyping.Japanese.FullWidthRoman" },
        { ID::kannada, "com.apple.keylayout.Kannada" },
        { ID::kannadaQWERTY, "com.apple.keylayout.Kannada-QWERTY" },
        { ID::kashmiriDevanagari, "com.apple.keylayout.Kashmiri-Devanagari" },
        { ID::kazakh, "com.apple.keylayout.Kazakh" },
        { ID::khmer, "com.apple.keylayout.Khmer" },
        { ID::konkani, "com.apple.keylayout.Konkani" },
        { ID::korean, "com.apple.inputmethod.Korean" },
        { ID::korean2SetIMKL, "com.apple.keylayout.2SetHangul" },
        { ID::korean2SetIM, "com.apple.inputmethod.Korean.2SetKorean" },
        { ID::korean3SetKL, "com.apple.keylayout.3SetHangul" },
        { ID::korean3SetIM, "com.apple.inputmethod.Korean.3SetKorean" },
        { ID::koreanSebulshik390KL, "com.apple.keylayout.390Hangul" },
        { ID::koreanSebulshik390IM, "com.apple.inputmethod.Korean.390Sebulshik" },
        { ID::koreanGongjinCheongRomajaIM, "com.apple.inputmethod.Korean.GongjinCheongRomaja" },
        { ID::koreanGongjinCheongRomajaKL, "com.apple.keylayout.GJCRomaja" },
        { ID::koreanHNCRomajaIM, "com.apple.inputmethod.Korean.HNCRomaja" },
        { ID::koreanHNCRomajaKL, "com.apple.keylayout.HNCRomaja" },
        { ID::kurmanjiKurdish, "com.apple.keylayout.Kurdish-Kurmanji" },
        { ID::soraniKurdish, "com.apple.keylayout.Kurdish-Sorani" },
        { ID::kyrgyz, "com.apple.keylayout.Kyrgyz-Cyrillic" },
        { ID::lao, "com.apple.keylayout.Lao" },
        { ID::latvian, "com.apple.keylayout.Latvian" },
        { ID::lithuanian, "com.apple.keylayout.Lithuanian" },
        { ID::macedonian, "com.apple.keylayout.Macedonian" },
        { ID::maithili, "com.apple.keylayout.Maithili" },
        { ID::jawi, "com.apple.keylayout.Jawi-QWERTY" },
        { ID::malayalam, "com.apple.keylayout.Malayalam" },
        { ID::malayalamQWERTY, "com.apple.keylayout.Malayalam-QWERTY" },
        { ID::maltese, "com.apple.keylayout.Maltese" },
        { ID::manipuriBengali, "com.apple.keylayout.Manipuri-Bengali" },
        { ID::manipuriMeeteiMayek, "com.apple.keylayout.Manipuri-MeeteiMayek" },
        { ID::maori, "com.apple.keylayout.Maori" },
        { ID::marathi, "com.apple.keylayout.Marathi" },
        { ID::mongolian, "com.apple.keylayout.Mongolian-Cyrillic" },
        { ID::navajo, "com.apple.keylayout.Navajo" },
        { ID::nepaliIndia, "com.apple.keylayout.Nepali-IS16350" },
        { ID::nepaliRemington, "com.apple.keylayout.Nepali" },
        { ID::northernSami, "com.apple.keylayout.NorthernSami" },
        { ID::samiPC, "com.apple.keylayout.Sami-PC" },
        { ID::norwegian, "com.apple.keylayout.Norwegian" },
        { ID::norwegianExtended, "com.apple.keylayout.NorwegianExtended" },
        { ID::norwegianSamiPC, "com.apple.keylayout.NorwegianSami-PC" },
        { ID::odiaQWERTY, "com.apple.keylayout.Oriya-QWERTY" },
        { ID::odia, "com.apple.keylayout.Oriya" },
        { ID::afghanPashto, "com.apple.keylayout.AfghanPashto" },
        { ID::persianAfghanDari, "com.apple.keylayout.AfghanDari" },
        { ID::persianStandard, "com.apple.keylayout.Persian-ISIRI2901" },
        { ID::persianLegacy, "com.apple.keylayout.Persian" },
        { ID::persianQWERTY, "com.apple.keylayout.Persian-QWERTY" },
        { ID::polish, "com.apple.keylayout.PolishPro" },
        { ID::polishQWERTZ, "com.apple.keylayout.Polish" },
        { ID::portuguese, "com.apple.keylayout.Portuguese" },
        { ID::brazilian, "com.apple.keylayout.Brazilian-Pro" },
        { ID::brazilianLegacy, "com.apple.keylayout.Brazilian" },
        { ID::brazilianABNT2, "com.apple.keylayout.Brazilian-ABNT2" },
        { ID::punjabiGurmukhi, "com.apple.keylayout.Gurmukhi" },
        { ID::punjabiGurmukhiQWERTY, "com.apple.keylayout.Gurmukhi-QWERTY" },
        { ID::hanifiRohingya, "com.apple.keylayout.Hanifi-Rohingya-QWERTY" },
        { ID::romanianStandard, "com.apple.keylayout.Romanian-Standard" },
        { ID::romanian, "com.apple.keylayout.Romanian" },
        { ID::russian, "com.apple.keylayout.Russian" },
        { ID::russianPC, "com.apple.keylayout.RussianWin" },
        { ID::russianQWERTY, "com.apple.keylayout.Russian-Phonetic" },
        { ID::sanskrit, "com.apple.keylayout.Sanskrit" },
        { ID::santaliDevanagari, "com.apple.keylayout.Santali-Devanagari" },
        { ID::santaliOlChiki, "com.apple.keylayout.Santali-OlChiki" },
        { ID::serbian, "com.apple.keylayout.Serbian" },
        { ID::serbianLatin, "com.apple.keylayout.Serbian-Latin" },
        { ID::sindhi, "com.apple.keylayout.Sindhi" },
        { ID::sindhiDevanagari, "com.apple.keylayout.Sindhi-Devanagari" },
        { ID::sinhala, "com.apple.keylayout.Sinhala" },
        { ID::sinhalaQWERTY, "com.apple.keylayout.Sinhala-QWERTY" },
        { ID::slovak, "com.apple.keylayout.Slovak" },
        { ID::slovakQWERTY, "com.apple.keylayout.Slovak-QWERTY" },
        { ID::slovenian, "com.apple.keylayout.Slovenian" },
        { ID::swedish, "com.apple.keylayout.Swedish-Pro" },
        { ID::swedishLegacy, "com.apple.keylayout.Swedish" },
        { ID::swedishSamiPC, "com.apple.keylayout.SwedishSami-PC" },
        { ID::tajikCyrillic, "com.apple.keylayout.Tajik-Cyrillic" },
        { ID::tamil, "com.apple.inputmethod.Tamil" },
        { ID::tamilAnjalIM, "com.apple.inputmethod.Tamil.AnjalIM" },
        { ID::tmailAnjalKL, "com.apple.keylayout.Anjal" },
        { ID::tamil99IM, "com.apple.inputmethod.Tamil.Tamil99" },
        { ID::tamil99KL, "com.apple.keylayout.Tamil99" },
        { ID::telugu, "com.apple.keylayout.Telugu" },
        { ID::teluguQWERTY, "com.apple.keylayout.Telugu-QWERTY" },
        { ID::thai, "com.apple.keylayout.Thai" },
        { ID::thaiPattachote, "com.apple.keylayout.Thai-PattaChote" },
        { ID::tibetanOtani, "com.apple.keylayout.TibetanOtaniUS" },
        { ID::tibetanQWERTY, "com.apple.keylayout.Tibetan-QWERTY" },
        { ID::tibetanWylie, "com.apple.keylayout.Tibetan-Wylie" },
        { ID::tongan, "com.apple.keylayout.Tongan" },
        { ID::turkishF, "com.apple.keylayout.Turkish-Standard" },
        { ID::turkishFLegacy, "com.apple.keylayout.Turkish" },
        { ID::turkishQ, "com.apple.keylayout.Turkish-QWERTY-PC" },
        { ID::turkishQLegacy, "com.apple.keylayout.Turkish-QWERTY" },
        { ID::turkmen, "com.apple.keylayout.Turkmen" },
        { ID::ukrainian, "com.apple.keylayout.Ukrainian-PC" },
        { ID::ukrainianLegacy, "com.apple.keylayout.Ukrainian" },
        { ID::urdu, "com.apple.keylayout.Urdu" },
        { ID::uyghur, "com.apple.keylayout.Uyghur" },
        { ID::afghanUzbek, "com.apple.keylayout.AfghanUzbek" },
        { ID::uzbekCyrillic, "com.apple.keylayout.Uzbek-Cyrillic" },
        { ID::vietnameseKL, "com.apple.keylayout.Vietnamese" },
        { ID::vietnameseIM, "com.apple.inputmethod.VietnameseIM" },
        { ID::vietnameseVNI, "com.apple.inputmethod.VietnameseIM.VietnameseVNI" },
        { ID::vietnameseVIQR, "com.apple.inputmethod.VietnameseIM.VietnameseVIQR" },
        { ID::vietnameseSimpleTelex, "com.apple.inputmethod.VietnameseIM.VietnameseSimpleTelex" },
        { ID::vietnameseTelex, "com.apple.inputmethod.VietnameseIM.VietnameseTelex" },
        { ID::welsh, "com.apple.keylayout.Welsh" },
        { ID::unicodeHexInput, "com.apple.keylayout.UnicodeHexInput" },
        { ID::other, "?" },
    } };

    // Lookups derived from idEntries, built once by idTables and not changed afterwards.
    struct IDTables {
        // Position i holds the raw value of the ID whose underlying value is i, so rawValue is a
        // single index.
        std::vector<std::string> rawValues;
        // Raw value to ID, for exact-match parsing in idFromRawValue.
        std::unordered_map<std::string, ID> byRawValue;
        // Every ID in table order, which the table's own comment keeps as declaration order.
        std::vector<ID> all;
    };

    // Builds the tables the first time any ID lookup runs. C++ initialises a function-local static
    // once, even with concurrent first callers. Each later call returns the same object, so
    // references handed out by rawValue and allIDs stay valid until statics are destroyed.
    const IDTables& idTables()
    {
        // The lambda fills a local and returns it, so the static is complete before any caller can
        // see it.
        static const IDTables tables = [] {
            IDTables out;
            // Sized first so the indexed writes below land inside the vector; this needs the
            // enumeration's values to run from 0 to idCount − 1, one table row each.
            out.rawValues.resize(idEntries.size());
            // One pass fills all three tables from the same rows, so they agree entry for entry.
            for (const auto& entry : idEntries) {
                // Writes by the ID's own value rather than the loop position, so the vector stays
                // right even where table order and declaration order differ.
                out.rawValues[static_cast<std::size_t>(entry.id)] = entry.rawValue;
                // emplace keeps the first ID for a raw value. If two rows shared a string, parsing
                // would give the earlier ID while both IDs still print that string.
                out.byRawValue.emplace(entry.rawValue, entry.id);
                // Table order, e.g. assistiveControl first and other last.
                out.all.push_back(entry.id);
            }
            return out;
        }();
        return tables;
    }

    // Index i is the string for Category value i, e.g. value 0 maps to categoryKeyboard, so the
    // order must follow the enumeration. Addresses, not copies, are stored, so the platform
    // strings are read only when a lookup runs, not while statics are being set up.
    const std::array<const std::string*, 3> categoryStrings { &platform::TextInputSource::categoryKeyboard,
        &platform::TextInputSource::categoryPalette, &platform::TextInputSource::categoryInk };

    // The same arrangement for SourceType: value i reads typeStrings[i], e.g. value 0 is
    // typeKeyboardLayout and value 6 typeInk, so the seven entries must follow the enumeration's
    // order.
    const std::array<const std::string*, 7> typeStrings { &platform::TextInputSource::typeKeyboardLayout,
        &platform::TextInputSource::typeKeyboardInputMethodWithoutModes,
        &platform::TextInputSource::typeKeyboardInputMethodModeEnabled,
        &platform::TextInputSource::typeKeyboardInputMode, &platform::TextInputSource::typeCharacterPalette,
        &platform::TextInputSource::typeKeyboardViewer, &platform::TextInputSource::typeInk };

} // namespace

std::string InputSource::description() const
{
    // E.g. localizedName "German" with ID german gives "German (com.apple.keylayout.German)".
    return localizedName + " (" + rawValue(id) + ")";
}

// Indexes the vector by the ID's value and returns a reference into the static table, so the
// string outlives the call; the ID must be one of the declared cases.
const std::string& InputSource::rawValue(ID id)
{
    return idTables().rawValues[static_cast<std::size_t>(id)];
}

// Exact, case-sensitive lookup of a whole raw identifier. Any unknown string, including one that
// differs only in case or spacing, gives nullopt, and "?" gives other.
std::optional<InputSource::ID> InputSource::idFromRawValue(const std::string& text)
{
    // Binds to the static map, building all the tables if no other lookup has run yet.
    auto& table = idTables().byRawValue;
    auto found = table.find(text);
    if (found == table.end())
        return std::nullopt;
    // E.g. "com.apple.keylayout.German" gives german.
    return found->second;
}

// The IDs in table order, built once; callers get a reference to the shared vector.
const std::vector<InputSource::ID>& InputSource::allIDs()
{
    return idTables().all;
}

// Indexes categoryStrings by the Category's value and dereferences the stored address; the value
// must be below 3.
const std::string& InputSource::cfString(Category category)
{
    return *categoryStrings[static_cast<std::size_t>(category)];
}

// The same for SourceType; the value must be below 7.
const std::string& InputSource::cfString(SourceType type)
{
    return *typeStrings[static_cast<std::size_t>(type)];
}

// Linear scan of the three strings. The first equal one gives its position cast back to Category,
// and no match gives nullopt.
std::optional<InputSource::Category> InputSource::categoryFromCFString(const std::string& text)
{
    // The loop position is the Category value, which makes this the inverse of cfString(Category).
    for (std::size_t i = 0; i < categoryStrings.size(); ++i) {
        if (*categoryStrings[i] == text)
            return static_cast<Category>(i);
    }
    return std::nullopt;
}

// The same scan over the seven type strings, returning the matching position as a SourceType, or
// nullopt.
std::optional<InputSource::SourceType> InputSource::sourceTypeFromCFString(const std::string& text)
{
    // The loop position is the SourceType value, mirroring cfString(SourceType).
    for (std::size_t i = 0; i < typeStrings.size(); ++i) {
        if (*typeStrings[i] == text)
            return static_cast<SourceType>(i);
    }
    return std::nullopt;
}

// Streams description(), so a streamed source shows its name and raw value together.
std::ostream& operator<<(std::ostream& out, const InputSource& source)
{
    return out << source.description();
}

} // namespace QRVKKeyboard::Keyboard

// Mixes the hash of the localized name with the hash of the ID's raw value string, so two sources
// with the same name and ID hash alike. The shifts of the seed make the order of the two parts
// matter.
std::size_t std::hash<QRVKKeyboard::Keyboard::InputSource>::operator()(
    const QRVKKeyboard::Keyboard::InputSource& value) const noexcept
{
    std::size_t seed = std::hash<std::string> {}(value.localizedName);
    // Hashes the raw string rather than the enum value; as rawValue indexes by the ID, the ID must
    // be a declared case.
    seed ^= std::hash<std::string> {}(QRVKKeyboard::Keyboard::InputSource::rawValue(value.id)) + 0x9e3779b97f4a7c15ULL
        + (seed << 6) + (seed >> 2);
    return seed;
}
