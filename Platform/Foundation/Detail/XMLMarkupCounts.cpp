#include "Platform/Foundation/Detail/XMLMarkupCounts.hpp"

#include "Platform/Foundation/XMLConformance.hpp"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace platform::detail {

namespace {

    bool isSeparatingBlank(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    bool declaresANamespace(std::string_view name)
    {
        return name == "xmlns" || name.starts_with("xmlns:");
    }

    // The names a parser holds before it reads any text: the declaration's target, the reserved
    // prefixes and the namespace "xml" stands for.
    bool heldFromTheStart(std::string_view name)
    {
        return name == "xml" || name == "xmlns" || name == "http://www.w3.org/XML/1998/namespace";
    }

} // namespace

XMLMarkupCounts XMLMarkupCounts::of(std::string_view text)
{
    XMLMarkupCounts counts;
    std::size_t at = 0;
    const std::size_t size = text.size();
    auto startsHere = [&](std::string_view what) { return text.substr(at, what.size()) == what; };
    auto gathered = [&](std::size_t length) { counts.longestGathered = std::max(counts.longestGathered, length); };
    // Past `end`, noting what came before it as gathered whole.
    auto skipPast = [&](std::string_view end) {
        const auto found = text.find(end, at);
        gathered((found == std::string_view::npos ? size : found) - at);
        at = found == std::string_view::npos ? size : found + end.size();
    };
    auto skipQuoted = [&] {
        const auto found = text.find(text[at], at + 1);
        gathered((found == std::string_view::npos ? size : found) - at - 1);
        at = found == std::string_view::npos ? size : found + 1;
    };
    auto markup = [&](std::size_t length) { counts.longestMarkup = std::max(counts.longestMarkup, length); };
    std::size_t depth = 0;
    auto countText = [&](std::size_t from, std::size_t to) {
        if (from >= to)
            return;
        const bool blank
            = std::all_of(text.begin() + std::ptrdiff_t(from), text.begin() + std::ptrdiff_t(to), isSeparatingBlank);
        ++(blank ? counts.blankTextRuns : counts.textRuns);
        // Before or after the root, the parser skips blanks in one look.
        if (depth == 0)
            markup(to - from);
    };
    // The different names, as views of the text: no more than one past the count's limit of them. An
    // ordered set, not a hash set: names a sender chose to share one bucket would make each look-up
    // walk them all, where the tree's look-ups stay within the logarithm of the limit whatever the names.
    std::set<std::string_view> names;
    auto nameAll = [&](std::string_view name) {
        if (name.empty() || heldFromTheStart(name) || names.size() > xmlMaximumDifferentNames)
            return;
        if (names.insert(name).second) {
            ++counts.differentNames;
            counts.differentNameBytes += name.size();
        }
    };
    // A qualified name is its prefix and its local name, each a name of its own to the parser.
    auto name = [&](std::string_view written) {
        const auto colon = written.find(':');
        nameAll(written.substr(0, colon));
        if (colon != std::string_view::npos)
            nameAll(written.substr(colon + 1));
    };
    // The open elements that declare namespaces, each with its depth and how many it declares: only
    // those, so that what is held stays within the count's limit however deep the elements go.
    std::vector<std::pair<std::size_t, std::size_t>> declaring;
    std::size_t inScope = 0;
    std::size_t textStart = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        countText(textStart, at);
        const std::size_t opening = at;
        ++at;
        if (startsHere("!--")) {
            // The end is looked for after the opening: "<!-->" opens a comment.
            ++counts.comments;
            at += 3;
            skipPast("-->");
        } else if (startsHere("![CDATA[")) {
            // Handed on in pieces as it is read, never gathered whole.
            ++counts.cdataSections;
            const auto end = text.find("]]>", at + 8);
            at = end == std::string_view::npos ? size : end + 3;
        } else if (startsHere("?")) {
            ++counts.processingInstructions;
            const std::size_t target = at + 1;
            std::size_t end = target;
            while (end < size && !isSeparatingBlank(text[end]) && text.substr(end, 2) != "?>")
                ++end;
            nameAll(text.substr(target, end - target));
            skipPast("?>");
            markup(at - opening);
        } else if (startsHere("!")) {
            // The document type: its name, outside definition and literals, then its own part, which may
            // hold blanks and comments only. A declaration there would change the document; a reference
            // to a parameter entity, a processing instruction or text make the parser keep names or
            // report faults that nothing here counts.
            bool inSubset = false;
            while (at < size) {
                const char c = text[at];
                if (!inSubset) {
                    if (c == '"' || c == '\'') {
                        skipQuoted();
                        continue;
                    }
                    ++at;
                    inSubset = c == '[';
                    if (c == '>')
                        break;
                } else if (startsHere("<!--")) {
                    at += 4;
                    skipPast("-->");
                } else if (startsHere("<!")) {
                    counts.declares = true;
                    return counts;
                } else if (c == ']') {
                    ++at;
                    inSubset = false;
                } else if (isSeparatingBlank(c)) {
                    ++at;
                } else {
                    counts.subsetHoldsMore = true;
                    return counts;
                }
            }
            markup(at - opening);
        } else if (startsHere("/")) {
            skipPast(">");
            markup(at - opening);
            if (!declaring.empty() && declaring.back().first == depth) {
                inScope -= declaring.back().second;
                declaring.pop_back();
            }
            depth -= depth > 0 ? 1 : 0;
        } else {
            // A start tag: its name, then names each followed by "=" and a quoted value.
            ++counts.elements;
            std::size_t attributes = 0;
            std::size_t declarations = 0;
            const std::size_t elementName = at;
            while (at < size && !isSeparatingBlank(text[at]) && text[at] != '>' && text[at] != '/')
                ++at;
            name(text.substr(elementName, at - elementName));
            // After a namespace declaration's name, its value is a name to the parser too.
            bool declaringValue = false;
            bool recordedValue = false;
            while (at < size && text[at] != '>') {
                const char c = text[at];
                if (c == '"' || c == '\'') {
                    const std::size_t value = at + 1;
                    skipQuoted();
                    if (std::exchange(recordedValue, false))
                        counts.longestRecorded = std::max(counts.longestRecorded, at - 1 - value);
                    if (std::exchange(declaringValue, false))
                        nameAll(text.substr(value, at - 1 - value));
                } else if (isSeparatingBlank(c) || c == '=' || c == '/') {
                    ++at;
                } else {
                    ++attributes;
                    const std::size_t start = at;
                    while (at < size && !isSeparatingBlank(text[at]) && text[at] != '=' && text[at] != '>'
                        && text[at] != '/' && text[at] != '"' && text[at] != '\'')
                        ++at;
                    const auto attribute = text.substr(start, at - start);
                    declaringValue = declaresANamespace(attribute);
                    recordedValue = declaringValue || attribute.starts_with("xml:");
                    declarations += declaringValue ? 1 : 0;
                    name(attribute);
                }
            }
            const bool empty = at < size && text[at - 1] == '/';
            at += at < size ? 1 : 0;
            markup(at - opening);
            counts.attributes += attributes;
            counts.mostAttributes = std::max(counts.mostAttributes, attributes);
            counts.mostNamespacesInScope = std::max(counts.mostNamespacesInScope, inScope + declarations);
            if (counts.mostNamespacesInScope > xmlMaximumNamespacesInScope)
                return counts;
            if (!empty) {
                ++depth;
                if (declarations > 0) {
                    declaring.emplace_back(depth, declarations);
                    inScope += declarations;
                }
            }
        }
        textStart = at;
    }
    countText(textStart, size);
    return counts;
}

} // namespace platform::detail
