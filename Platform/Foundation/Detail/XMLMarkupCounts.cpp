#include "Platform/Foundation/Detail/XMLMarkupCounts.hpp"

#include <algorithm>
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

} // namespace

XMLMarkupCounts XMLMarkupCounts::of(std::string_view text)
{
    XMLMarkupCounts counts;
    std::size_t at = 0;
    const std::size_t size = text.size();
    auto startsHere = [&](std::string_view what) { return text.substr(at, what.size()) == what; };
    auto skipPast = [&](std::string_view end) {
        const auto found = text.find(end, at);
        at = found == std::string_view::npos ? size : found + end.size();
    };
    auto skipQuoted = [&] {
        const auto found = text.find(text[at], at + 1);
        at = found == std::string_view::npos ? size : found + 1;
    };
    auto countText = [&](std::size_t from, std::size_t to) {
        if (from >= to)
            return;
        const bool blank = std::all_of(text.begin() + std::ptrdiff_t(from), text.begin() + std::ptrdiff_t(to), isSeparatingBlank);
        ++(blank ? counts.blankTextRuns : counts.textRuns);
    };
    // The open elements that declare namespaces, each with its depth and how many it declares: only
    // those, so that what is held stays within the count's limit however deep the elements go.
    std::vector<std::pair<std::size_t, std::size_t>> declaring;
    std::size_t depth = 0;
    std::size_t inScope = 0;
    std::size_t textStart = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        countText(textStart, at);
        ++at;
        if (startsHere("!--")) {
            // The end is looked for after the opening: "<!-->" opens a comment.
            ++counts.comments;
            at += 3;
            skipPast("-->");
        } else if (startsHere("![CDATA[")) {
            ++counts.cdataSections;
            at += 8;
            skipPast("]]>");
        } else if (startsHere("?")) {
            ++counts.processingInstructions;
            skipPast("?>");
        } else if (startsHere("!")) {
            // The document type: its literals, and an internal subset, where anything but a comment or
            // a processing instruction is a declaration.
            int subsets = 0;
            while (at < size) {
                if (text[at] == '"' || text[at] == '\'') {
                    skipQuoted();
                } else if (startsHere("<!--")) {
                    at += 4;
                    skipPast("-->");
                } else if (startsHere("<?")) {
                    skipPast("?>");
                } else if (subsets > 0 && startsHere("<!")) {
                    counts.declares = true;
                    return counts;
                } else {
                    const char c = text[at++];
                    subsets += c == '[' ? 1 : c == ']' ? -1 : 0;
                    if (c == '>' && subsets <= 0)
                        break;
                }
            }
        } else if (startsHere("/")) {
            skipPast(">");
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
            while (at < size && !isSeparatingBlank(text[at]) && text[at] != '>' && text[at] != '/')
                ++at;
            while (at < size && text[at] != '>') {
                const char c = text[at];
                if (c == '"' || c == '\'') {
                    skipQuoted();
                } else if (isSeparatingBlank(c) || c == '=' || c == '/') {
                    ++at;
                } else {
                    ++attributes;
                    const std::size_t start = at;
                    while (at < size && !isSeparatingBlank(text[at]) && text[at] != '=' && text[at] != '>' && text[at] != '/'
                        && text[at] != '"' && text[at] != '\'')
                        ++at;
                    declarations += declaresANamespace(text.substr(start, at - start)) ? 1 : 0;
                }
            }
            const bool empty = at < size && text[at - 1] == '/';
            at += at < size ? 1 : 0;
            counts.attributes += attributes;
            counts.mostAttributes = std::max(counts.mostAttributes, attributes);
            counts.mostNamespacesInScope = std::max(counts.mostNamespacesInScope, inScope + declarations);
            if (counts.mostNamespacesInScope > namespacesInScopeCounted)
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
