#include "Platform/Foundation/Detail/XMLTextDecoding.hpp"

#include <unicode/ucnv.h>

#include <array>
#include <memory>
#include <string_view>

namespace platform::detail {

namespace {

    struct ConverterCloser {
        void operator()(UConverter* converter) const { ucnv_close(converter); }
    };
    using Converter = std::unique_ptr<UConverter, ConverterCloser>;

    // A converter that stops at the first byte sequence its encoding does not allow, instead of
    // putting a substitute in its place; nothing for a name ICU does not know.
    Converter openConverter(const std::string& name)
    {
        UErrorCode status = U_ZERO_ERROR;
        Converter converter(ucnv_open(name.c_str(), &status));
        if (U_FAILURE(status) || !converter)
            return nullptr;
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        return U_SUCCESS(status) ? std::move(converter) : nullptr;
    }

    bool isBlank(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    // [A-Za-z] ([A-Za-z0-9._] | '-')*, as the declaration's grammar has it.
    bool isEncodingName(std::string_view name)
    {
        auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        if (name.empty() || !letter(name.front()))
            return false;
        for (char c : name) {
            if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-')
                return false;
        }
        return true;
    }

    // The declaration at the start of `text`: its length and the encoding it names, if it names
    // one. A declaration that does not follow the grammar is left for the parser to refuse.
    struct Declaration {
        std::size_t length = 0;
        std::optional<std::string> encoding;
    };

    Declaration declarationOf(std::string_view text)
    {
        if (!text.starts_with("<?xml") || text.size() < 6 || !isBlank(text[5]))
            return {};
        std::size_t at = 5;
        auto skipBlanks = [&](std::size_t from) {
            while (from < text.size() && isBlank(text[from]))
                ++from;
            return from;
        };
        // One pseudo-attribute named `name` after blanks: its value, or nothing.
        auto pseudoAttribute = [&](std::string_view name) -> std::optional<std::string> {
            std::size_t next = skipBlanks(at);
            if (text.substr(next, name.size()) != name)
                return std::nullopt;
            next = skipBlanks(next + name.size());
            if (next >= text.size() || text[next] != '=')
                return std::nullopt;
            next = skipBlanks(next + 1);
            if (next >= text.size() || (text[next] != '"' && text[next] != '\''))
                return std::nullopt;
            auto end = text.find(text[next], next + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            at = end + 1;
            return std::string(text.substr(next + 1, end - next - 1));
        };
        if (!pseudoAttribute("version"))
            return {};
        Declaration declaration;
        declaration.encoding = pseudoAttribute("encoding");
        auto end = text.find("?>", at);
        declaration.length = end == std::string_view::npos ? 0 : end + 2;
        return declaration;
    }

    std::string inQuotes(const std::string& name)
    {
        return "\u201C" + name + "\u201D";
    }

    // The first bytes of a document in an encoding of 16 or 32 bits, with or without a byte-order
    // mark: the encoding and the mark's length.
    struct WideStart {
        std::string_view bytes;
        const char* encoding;
        std::size_t markLength;
    };
    using namespace std::string_view_literals;
    constexpr std::array wideStarts {
        WideStart { "\x00\x00\xFE\xFF"sv, "UTF-32BE", 4 },
        WideStart { "\xFF\xFE\x00\x00"sv, "UTF-32LE", 4 },
        WideStart { "\xFE\xFF"sv, "UTF-16BE", 2 },
        WideStart { "\xFF\xFE"sv, "UTF-16LE", 2 },
        WideStart { "\x00\x00\x00<"sv, "UTF-32BE", 0 },
        WideStart { "<\x00\x00\x00"sv, "UTF-32LE", 0 },
        WideStart { "\x00<\x00?"sv, "UTF-16BE", 0 },
        WideStart { "<\x00?\x00"sv, "UTF-16LE", 0 },
    };

    // Converts `bytes` from the start, handing each step's UTF-8 to `take`; false at a byte sequence the
    // encoding does not allow.
    template <typename Take> bool convertInSteps(UConverter* from, UConverter* to, std::string_view bytes, Take take)
    {
        std::array<char, 64 * 1024> buffer;
        std::array<UChar, 1024> pivot;
        UChar* pivotSource = pivot.data();
        UChar* pivotTarget = pivot.data();
        const char* source = bytes.data();
        bool reset = true;
        for (;;) {
            char* target = buffer.data();
            UErrorCode status = U_ZERO_ERROR;
            ucnv_convertEx(to, from, &target, buffer.data() + buffer.size(), &source, bytes.data() + bytes.size(),
                pivot.data(), &pivotSource, &pivotTarget, pivot.data() + pivot.size(), reset, true, &status);
            reset = false;
            take(std::string_view(buffer.data(), std::size_t(target - buffer.data())));
            if (status != U_BUFFER_OVERFLOW_ERROR)
                return U_SUCCESS(status);
        }
    }

} // namespace

XMLTextDecoding::XMLTextDecoding(std::string_view text)
    : m_text(text)
{
    decode();
}

void XMLTextDecoding::decode()
{
    constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
    const bool markedUTF8 = m_text.starts_with(utf8Mark);
    const WideStart* wide = nullptr;
    if (markedUTF8) {
        m_text.remove_prefix(utf8Mark.size());
    } else {
        for (auto& start : wideStarts) {
            if (m_text.starts_with(start.bytes)) {
                wide = &start;
                break;
            }
        }
    }
    // A wide text is converted first: its declaration is read from what it says.
    if (wide) {
        convert(wide->encoding, m_text.substr(wide->markLength));
        if (m_problem)
            return;
    }
    auto declaration = declarationOf(utf8());
    if (!declaration.encoding)
        return;
    m_declaredEncoding = *declaration.encoding;
    if (!isEncodingName(m_declaredEncoding)) {
        m_problem = "The XML text names the encoding " + inQuotes(m_declaredEncoding) + ", which is no encoding name.";
        return;
    }
    auto declared = openConverter(m_declaredEncoding);
    if (!declared) {
        m_problem = "The XML text is in the encoding " + inQuotes(m_declaredEncoding) + ", which cannot be read here.";
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::string name = ucnv_getName(declared.get(), &status);
    const std::string labelled = "The XML text is labelled " + inQuotes(m_declaredEncoding);
    if (markedUTF8) {
        if (name != "UTF-8")
            m_problem = labelled + " but starts with a UTF-8 byte-order mark.";
        return;
    }
    if (wide) {
        // "UTF-16" names either order; the order found is the one read.
        const std::string found = wide->encoding;
        if (name != found && name != found.substr(0, 6))
            m_problem = labelled + " but is written in " + found + ".";
        return;
    }
    if (ucnv_getMinCharSize(declared.get()) > 1) {
        m_problem = labelled + " but is written in 8-bit text.";
        return;
    }
    if (name == "UTF-8")
        return;
    convert(m_declaredEncoding.c_str(), m_text);
    if (m_problem)
        return;
    // The declaration itself must read the same in the encoding it names.
    if (m_converted->compare(0, declaration.length, m_text.substr(0, declaration.length)) != 0)
        m_problem = labelled + " but its declaration does not read as written in it.";
}

void XMLTextDecoding::convert(const char* encoding, std::string_view bytes)
{
    auto from = openConverter(encoding);
    auto to = openConverter("UTF-8");
    if (!from || !to) {
        m_problem = "The XML text is in the encoding " + inQuotes(encoding) + ", which cannot be read here.";
        return;
    }
    // Converted twice, first only to learn the length: the copy then holds what it is and no more (grown
    // as it is written, it would hold up to twice that, or twice what it needs for wide text).
    std::size_t length = 0;
    if (!convertInSteps(from.get(), to.get(), bytes, [&](std::string_view step) { length += step.size(); })) {
        m_problem = "The XML text is not valid " + std::string(encoding) + " text.";
        return;
    }
    std::string out;
    out.reserve(length);
    convertInSteps(from.get(), to.get(), bytes, [&](std::string_view step) { out.append(step); });
    m_converted = std::move(out);
}

} // namespace platform::detail
