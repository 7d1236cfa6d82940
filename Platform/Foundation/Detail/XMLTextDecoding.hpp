#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// XML text as UTF-8, read as a conforming reader reads it: by its byte-order mark, or by the
// first characters and the encoding its declaration names; without either it is UTF-8. Text in
// UTF-8 is passed on unconverted (its bytes are checked by the parser after this); anything else
// is converted, and a byte sequence the encoding does not allow refuses the text. A declaration
// that contradicts the bytes (UTF-16 over 8-bit text, Latin-1 after a UTF-16 mark) refuses it too.
class XMLTextDecoding {
public:
    // Decodes `text`, which must outlive this object; see `problem()`.
    explicit XMLTextDecoding(std::string_view text);
    XMLTextDecoding(const XMLTextDecoding&) = delete;
    XMLTextDecoding& operator=(const XMLTextDecoding&) = delete;

    // Why the text cannot be read, or nothing when `utf8()` holds it.
    const std::optional<std::string>& problem() const { return m_problem; }
    // The text as UTF-8 without a byte-order mark; its declaration, if any, still names the
    // encoding it was written in.
    std::string_view utf8() const { return m_converted ? std::string_view(*m_converted) : m_text; }
    // What the decoded copy holds (what its string has taken, exactly its length when made here):
    // nothing for text passed on unconverted.
    std::size_t heldBytes() const { return m_converted ? m_converted->capacity() + 1 : 0; }
    // The encoding the declaration names, as written; empty without one.
    const std::string& declaredEncoding() const { return m_declaredEncoding; }

private:
    void decode();
    void convert(const char* encoding, std::string_view bytes);

    std::string_view m_text;
    std::optional<std::string> m_converted;
    std::string m_declaredEncoding;
    std::optional<std::string> m_problem;
};

} // namespace platform::detail
