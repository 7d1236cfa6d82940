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
    // after it each count), of processing instructions' targets, and the namespace names declared;
    // not "xml" and "xmlns" (the declaration's target and the reserved prefixes), which a parser holds
    // before it reads any text. Counted to one past xmlMaximumDifferentNames (XMLConformance.hpp), so
    // that what the pass holds of them stays small; their bytes as written (references in a namespace
    // name make it no longer than that).
    std::size_t differentNames = 0;
    std::size_t differentNameBytes = 0;
    // The longest attribute value (namespace names included), comment or processing instruction, as
    // written: what a parser gathers whole; and the longest namespace name or value of an attribute
    // of the "xml" prefix, which a parser copies into the record of a fault it finds in it.
    std::size_t longestGathered = 0;
    std::size_t longestRecorded = 0;
    // The longest piece of markup read as a whole, as written: a start or end tag with its names, blanks
    // and values, a processing instruction (the XML declaration too) or the document type with its own
    // part, from its "<" to its ">"; or a run of blanks before or after the root element. A parser at
    // its default limits looks ahead no further in one piece (comments and CDATA sections, which it
    // reads in pieces, are held by their own lengths).
    std::size_t longestMarkup = 0;
    // The document type declares something (an element, attribute list, entity, notation or a
    // conditional section), or its own part holds anything else but blanks and comments (a reference
    // to a parameter entity, a processing instruction, text); the pass stops there, and the other
    // counts are then partial.
    bool declares = false;
    bool subsetHoldsMore = false;

    // The pass also stops once more than xmlMaximumNamespacesInScope namespace declarations are in
    // scope (so that what it holds of them stays small); `mostNamespacesInScope` then exceeds it and
    // the rest is partial.

    static XMLMarkupCounts of(std::string_view text);
};

} // namespace platform::detail
