#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Two of the check's limits below, which the linear pass before the parser (Detail/XMLMarkupCounts.hpp)
// counts to. Different names: libxml2 keeps each in its table of names, whose look-ups grow slower as it
// fills, a time that grows with the square of their number; the formats read here use a few hundred.
// Namespace declarations in scope at one element: libxml2 looks each prefixed name up among them all;
// one on every element at the depth limit is allowed, and the formats read here declare a handful.
inline constexpr std::size_t xmlMaximumDifferentNames = 10'000;
inline constexpr std::size_t xmlMaximumNamespacesInScope = 256;

// A conforming reader at its default limits (libxml2 without XML_PARSE_HUGE) refuses documents with
// longer text nodes (CDATA sections, attribute values, comments, processing instructions) or longer
// names than these, and looks ahead no further than the text limit in one piece of markup (a tag with
// its values, the document type, blanks around the root); what we pass on must not be refused there.
// The parse itself runs with the huge-document option, and these limits are checked by the check:
// without it, the parser fed in pieces refuses a section that only comes near the text limit ("Huge
// input lookup").
inline constexpr std::size_t xmlMaximumTextNode = 10'000'000;
inline constexpr std::size_t xmlMaximumName = 50'000;

// Elements with more attributes are refused before the parser reads them: libxml2 compares each
// attribute of an element with every one before it, a time that grows with the square of their number,
// and no format read here gives an element more than a few dozen.
inline constexpr std::size_t xmlMaximumAttributes = 256;

// How deep libxml2 lets elements nest with the huge-document option, so the most any reader may ask.
inline constexpr int xmlHugeMaximumDepth = 2048;

// Checks XML text with a conforming parser before the lenient document models read it, so text that
// is not well-formed (two roots, a repeated attribute, an undefined entity, a raw "<" in a value) is
// refused instead of being read as some other document; the parser stops at the first such fault. A
// document type may name the root and an outside definition, which is never fetched, and hold
// comments; one whose own part holds anything else is refused before the parser reads any of it: a
// declaration would change the document (declared defaults would add attributes to every element), and
// a reference to a parameter entity or a processing instruction there makes the parser keep a name no
// count here sees (no format read here has such a part). So is a reference to an entity other than the
// predefined ones (an outside definition could declare it, but is never read). Nothing is loaded from
// the network or from files.
// The text is decoded as a conforming reader decodes it (byte-order mark, declared encoding; see
// Detail/XMLTextDecoding.hpp): a declaration that contradicts the bytes, or bytes not valid in the
// encoding, refuse it. Elements nested deeper than 256 levels, text nodes, CDATA sections, attribute
// values, namespace names, comments and processing instructions longer than `xmlMaximumTextNode` bytes,
// a piece of markup read whole (a start or end tag with its names, blanks and values, the XML
// declaration, a processing instruction, the document type with its own part) or a run of blanks before
// or after the root longer than that, and names longer than `xmlMaximumName` bytes are refused, as a
// conforming reader at its default limits refuses them; so is an element with more than
// `xmlMaximumAttributes` attributes, an element with more than
// `xmlMaximumNamespacesInScope` namespace declarations in scope (its own and its ancestors'), and text
// that uses more than `xmlMaximumDifferentNames` different names (of elements, attributes, prefixes,
// processing instructions' targets and namespaces; "xml" and "xmlns", which the parser holds from its
// start, are not counted), before the parser reads them (its time would grow with the square of their
// number, or with the declarations times the prefixed names; no format read here has more than a few
// dozen attributes, declares more than a handful of namespaces or uses more than a few hundred names).
// Answers why the text is refused, or nothing when it may be read; `rootName`, when given, receives
// the root element's name as written (its prefix included). Any thread.
std::optional<std::string> xmlConformanceProblem(std::string_view text, std::string* rootName = nullptr);

namespace detail {
    struct XMLMarkupCounts;

    // The same check of text decoded already: UTF-8 without a byte-order mark, whatever its
    // declaration names; elements may nest `maximumDepth` levels (at most `xmlHugeMaximumDepth`), for text of a format
    // whose readers allow more than 256. `admit`, when given, sees what the text holds before the
    // parser reads it, and answers why it is refused or nothing (a reader's own limits).
    std::optional<std::string> utf8ConformanceProblem(std::string_view text, int maximumDepth = 256,
        std::string* rootName = nullptr,
        const std::function<std::optional<std::string>(const XMLMarkupCounts&)>& admit = {});

    // The most the check above holds at once while it reads UTF-8 text of `textSize` bytes holding
    // `counts`, besides the text: the parser's copy of it, its table of the different names, and the
    // one value, comment or processing instruction it gathers whole with what it records of a fault
    // in it. Done with before the check answers.
    std::size_t xmlConformanceCheckBytes(const XMLMarkupCounts& counts, std::size_t textSize);
}

} // namespace platform
