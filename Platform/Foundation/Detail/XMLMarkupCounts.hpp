#pragma once

#include <cstddef>
#include <string_view>

namespace platform::detail {

// What XML text holds, counted in one linear pass that tells markup apart as a conforming parser does
// (comments, CDATA sections, processing instructions, the document type and quoted values hold no
// markup), before any parser reads it: what the parser's time and a tree's memory depend on. Text that
// is not well-formed is only counted; the parser refuses it after.
struct XMLMarkupCounts {
    std::size_t elements = 0;
    // Written in start tags, namespace declarations included.
    std::size_t attributes = 0;
    // Character data between two pieces of markup: runs with more than blanks, and runs of blanks only.
    std::size_t textRuns = 0;
    std::size_t blankTextRuns = 0;
    std::size_t cdataSections = 0;
    std::size_t comments = 0;
    // The XML declaration included.
    std::size_t processingInstructions = 0;
    // The most attributes on one element, and the most namespace declarations in scope at one element
    // (its own and its ancestors').
    std::size_t mostAttributes = 0;
    std::size_t mostNamespacesInScope = 0;
    // The different names written: of elements and attributes in start tags (a prefix and the name
    // after it each count), of processing instructions' targets, and the namespace names declared.
    std::size_t differentNames = 0;
    // The document type declares something (an element, attribute list, entity or notation); the pass
    // stops at the first declaration, and the other counts are then partial.
    bool declares = false;

    // The pass also stops once more namespace declarations than this are in scope (so that what it
    // holds of them stays small); `mostNamespacesInScope` then exceeds it and the rest is partial.
    static constexpr std::size_t namespacesInScopeCounted = 256;
    // Different names are counted to one past this (so that what the pass holds of them stays small):
    // `differentNames` then exceeds it.
    static constexpr std::size_t differentNamesCounted = 10'000;

    static XMLMarkupCounts of(std::string_view text);
};

} // namespace platform::detail
