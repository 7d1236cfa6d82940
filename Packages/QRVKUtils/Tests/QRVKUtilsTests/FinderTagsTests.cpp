/*
 * Tests tag colours, Finder tags and tag groups in memory, then on real files, where the tags live
 * in an extended attribute as a property list of label strings. A colour's label is its name, a
 * newline and a number, and TagColor::none stores as an empty string; these strings are what the
 * file tests write and read back. Each file test first probes whether the temporary folder's file
 * system keeps user attributes and skips when it doesn't.
 */
#include "QRVKUtils/FileSystem/Tags/FinderTag.hpp"
#include "QRVKUtils/FileSystem/Tags/TagColor.hpp"
#include "QRVKUtils/FileSystem/Tags/URLFinderTags.hpp"

#include "Platform/Foundation/CodingError.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/ExtendedAttributes.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/PropertyListCoder.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

using namespace QRVKUtils;
using platform::Url;
using platform::test::LogCapture;
using platform::test::TestFolder;

namespace {

// Whether the folder's file system keeps user attributes; the file tests need them.
bool keepsUserAttributes(const TestFolder& folder)
{
    // Only a not-supported error means skip; any other failure returns true, so the test runs and
    // reports it.
    auto probe = folder.write(".probe");
    try {
        platform::ExtendedAttributes::setValue(probe, "probe", { 1 });
        return true;
    } catch (const platform::Error& error) {
        return error.code() != ENOTSUP && error.code() != EOPNOTSUPP;
    }
}

// GTEST_SKIP returns from the enclosing function, so this must be used as a statement directly in
// the test body.
#define REQUIRE_USER_ATTRIBUTES(folder)                                                                                \
    if (!keepsUserAttributes(folder))                                                                                  \
    GTEST_SKIP() << "the temporary folder's file system keeps no user extended attributes"

platform::Value storedValue(const std::string& path)
{
    // Reads the attribute as stored, bypassing the tag parsing, to check what was actually
    // written.
    return platform::PropertyList::read(platform::ExtendedAttributes::value(path, finderTagsAttributeName));
}

} // namespace

TEST(TagColor, LookupsOrderAndCoding)
{
    // Raw values run from 0 to 7; names are capitalized and matched exactly, and a label must
    // match "Name\nNumber" exactly, with an empty label for none.
    EXPECT_EQ(tagColorFromRawValue(0), TagColor::none);
    EXPECT_EQ(tagColorFromRawValue(7), TagColor::orange);
    EXPECT_FALSE(tagColorFromRawValue(8));
    EXPECT_FALSE(tagColorFromRawValue(-1));
    EXPECT_EQ(tagColorFromName("None"), TagColor::none);
    EXPECT_FALSE(tagColorFromName("gray"));
    EXPECT_FALSE(tagColorFromName("Red\n6"));
    EXPECT_EQ(tagColorFromLabel(""), TagColor::none);
    EXPECT_EQ(tagColorFromLabel("Red\n6"), TagColor::red);
    EXPECT_FALSE(tagColorFromLabel("Red"));
    EXPECT_FALSE(tagColorFromLabel("red\n6"));
    EXPECT_EQ(dataElement(TagColor::gray), "Gray\n1");
    EXPECT_EQ(dataElement(TagColor::none), "");

    // Sorted order is alphabetical by name, which puts none between green and orange.
    std::vector<TagColor> colors(allTagColors.begin(), allTagColors.end());
    std::sort(colors.begin(), colors.end());
    EXPECT_EQ(colors,
        (std::vector<TagColor> { TagColor::blue, TagColor::gray, TagColor::green, TagColor::none, TagColor::orange,
            TagColor::purple, TagColor::red, TagColor::yellow }));
    EXPECT_TRUE(TagColor::blue < TagColor::none);
    EXPECT_TRUE(TagColor::yellow >= TagColor::red);
    EXPECT_FALSE(TagColor::red > TagColor::red);

    // Coding uses the raw integer; 9 lies outside 0 to 7 and fails to decode.
    auto encoded = platform::Encoder::encodeToValue(TagColor::orange);
    EXPECT_EQ(encoded, platform::Value(7ll));
    EXPECT_EQ(decodeTagColor(platform::Decoder(encoded)), TagColor::orange);
    platform::Value outside(9ll);
    EXPECT_THROW(decodeTagColor(platform::Decoder(outside)), platform::DecodingError);
}

TEST(TagColor, LabelColorTable)
{
    for (auto color : allTagColors) {
        EXPECT_TRUE(nsColor(color)) << name(color);
        EXPECT_TRUE(cgColor(color)) << name(color);
    }
    EXPECT_EQ(cgColor(TagColor::red), platform::Color::sRGB(1, 59 / 255.0, 48 / 255.0));

    std::vector<platform::Color> seven(7, platform::Color::sRGB(0, 0, 1));
    LogCapture log;
    // Pairs labels with the given colours; with the default labels and seven colours, orange gets
    // no entry and nothing is logged.
    auto table = makeLabelColorTable(fileLabels(), seven);
    EXPECT_EQ(table.size(), 7u);
    EXPECT_FALSE(table.count(TagColor::orange));
    EXPECT_TRUE(log.messages().empty());

    // Each unrecognized label logs once and adds nothing, three messages for three labels.
    auto german = makeLabelColorTable({ "Ohne", "Grau", "Rot" }, seven);
    EXPECT_TRUE(german.empty());
    EXPECT_EQ(log.messages().size(), 3u);
    EXPECT_TRUE(log.contains("Unknown label: Grau"));
}

TEST(FinderTagGroup, DescriptionColoursEqualityAndCoding)
{
    // A colour tag's label is the colour's name, "None" included; a plain label has colour none.
    EXPECT_EQ(FinderTag::withTagColor(TagColor::red), (FinderTag { TagColor::red, "Red" }));
    EXPECT_EQ(FinderTag::withTagColor(TagColor::none), (FinderTag { TagColor::none, "None" }));
    EXPECT_EQ(FinderTag::withLabel("Work"), (FinderTag { TagColor::none, "Work" }));

    struct Case {
        std::vector<FinderTag> tags;
        std::string description;
    };
    // Descriptions sort the labels, uppercase before lowercase, and keep duplicates; é in either
    // form sorts after f, and the two forms tie, so they keep their input order.
    const Case cases[] = {
        { {}, "" },
        { { FinderTag::withTagColor(TagColor::red), FinderTag::withLabel("Work"),
              FinderTag::withTagColor(TagColor::blue) },
            "Blue, Red, Work" },
        { { FinderTag::withLabel("b"), FinderTag::withLabel("B") }, "B, b" },
        { { FinderTag::withTagColor(TagColor::red), FinderTag::withTagColor(TagColor::red) }, "Red, Red" },
        // Composed and decomposed "é" are the same character.
        { { FinderTag::withLabel("f"), FinderTag::withLabel("e\xcc\x81"), FinderTag::withLabel("\xc3\xa9") },
            "f, e\xcc\x81, \xc3\xa9" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinderTagGroup(c.tags).description(), c.description);

    FinderTagGroup group({ FinderTag::withTagColor(TagColor::red), FinderTag::withLabel("Work"),
        FinderTag::withTagColor(TagColor::blue), FinderTag::withTagColor(TagColor::red) });
    // tags() keeps input order, tagColors() leaves out plain labels but keeps repeats, and
    // defaultColor() is the first tag's colour, or nothing for an empty group.
    EXPECT_EQ(group.tags().front().label, "Red");
    EXPECT_EQ(group.tagColors(), (std::vector<TagColor> { TagColor::red, TagColor::blue, TagColor::red }));
    EXPECT_EQ(group.defaultColor(), nsColor(TagColor::red));
    EXPECT_FALSE(FinderTagGroup().defaultColor());

    auto changed = group;
    changed.setTags({ FinderTag::withLabel("Other") });
    // After setTags, description() still matches the original group's, while equality and hashing
    // see the new tags, so the set holds two groups.
    EXPECT_EQ(changed.description(), group.description());
    EXPECT_NE(changed, group);
    std::unordered_set<FinderTagGroup> set { group, changed, group };
    EXPECT_EQ(set.size(), 2u);

    platform::PropertyListEncoder encoder;
    platform::PropertyListDecoder decoder;
    EXPECT_EQ(decoder.decode<FinderTagGroup>(encoder.encode(group)), group);
    EXPECT_EQ(decoder.decode<FinderTagGroup>(encoder.encode(changed)), changed);
    // A tag dictionary without a label fails to decode.
    platform::ValueDictionary missingLabel { { "tagColor", platform::Value(1ll) } };
    EXPECT_THROW(decoder.decode<FinderTag>(platform::PropertyList::write(platform::Value(missingLabel))),
        platform::DecodingError);
}

TEST(FinderTagsOnFiles, WrittenAndReadBack)
{
    TestFolder folder;
    REQUIRE_USER_ATTRIBUTES(folder);
    auto file = Url::fileURLWithPath(folder.write("take.wav"));

    EXPECT_TRUE(tagNames(file).empty());
    EXPECT_TRUE(tagColors(file).empty());
    EXPECT_TRUE(finderTags(file).empty());

    // none writes an empty label.
    setTagColors(file, { TagColor::red, TagColor::none });
    EXPECT_EQ(tagNames(file), (std::vector<std::string> { "Red\n6", "" }));
    EXPECT_EQ(tagColors(file), (std::vector<TagColor> { TagColor::red, TagColor::none }));
    EXPECT_EQ(finderTags(file),
        (std::vector<FinderTag> { FinderTag::withTagColor(TagColor::red), FinderTag::withTagColor(TagColor::none) }));
    EXPECT_EQ(FinderTagGroup(file).description(), "None, Red");
    // Stored as a binary property list holding an array of strings.
    platform::PropertyList::Format format;
    platform::PropertyList::read(platform::ExtendedAttributes::value(file.path(), finderTagsAttributeName), &format);
    EXPECT_EQ(format, platform::PropertyList::Format::binary);

    // Names that don't match a colour label exactly, like "Work\n6" or "red\n6", stay plain
    // labels, and duplicates are kept.
    setTagNames(file, { "Work", "Work\n6", "red\n6", "Work" });
    EXPECT_TRUE(tagColors(file).empty());
    EXPECT_EQ(finderTags(file),
        (std::vector<FinderTag> { FinderTag::withLabel("Work"), FinderTag::withLabel("Work\n6"),
            FinderTag::withLabel("red\n6"), FinderTag::withLabel("Work") }));

    removeAllTags(file);
    // Removing writes an empty array instead of deleting the attribute.
    EXPECT_EQ(storedValue(file.path()), platform::Value(platform::ValueArray {}));
    EXPECT_TRUE(tagNames(file).empty());
    EXPECT_TRUE(finderTags(file).empty());
}

TEST(FinderTagsOnFiles, ReadsAnyFormatAndRejectsOtherContents)
{
    TestFolder folder;
    REQUIRE_USER_ATTRIBUTES(folder);
    auto path = folder.write("take.wav");
    auto file = Url::fileURLWithPath(path);
    auto store = [&](const std::string& text) {
        platform::ExtendedAttributes::setValue(path, finderTagsAttributeName, platform::Data(text.begin(), text.end()));
    };

    // An XML property list is read as well as a binary one.
    store(platform::PropertyList::writeXML(platform::Value(platform::ValueArray { "Blue\n4", "Draft" })));
    EXPECT_EQ(finderTags(file),
        (std::vector<FinderTag> { FinderTag::withTagColor(TagColor::blue), FinderTag::withLabel("Draft") }));

    // Text that isn't a property list, a lone string, and an array holding a non-string all read
    // as no tags.
    const std::string others[] = {
        "not a property list",
        platform::PropertyList::writeXML(platform::Value("Blue\n4")),
        platform::PropertyList::writeXML(platform::Value(platform::ValueArray { "Blue\n4", 3ll })),
    };
    for (const auto& text : others) {
        store(text);
        EXPECT_TRUE(tagNames(file).empty()) << text;
    }
    // A missing file reads as no tags rather than throwing.
    EXPECT_TRUE(tagNames(Url::fileURLWithPath(folder / "missing")).empty());
}

TEST(FinderTagsOnFiles, ListStopsAtTheFirstFailure)
{
    TestFolder folder;
    REQUIRE_USER_ATTRIBUTES(folder);
    auto first = Url::fileURLWithPath(folder.write("first"));
    auto missing = Url::fileURLWithPath(folder / "missing");
    auto third = Url::fileURLWithPath(folder.write("third"));
    try {
        // Files are tagged in order and the first failure throws, so first keeps green and third
        // is never written.
        setTagColors(std::vector<Url> { first, missing, third }, { TagColor::green });
        ADD_FAILURE() << "the missing file cannot be tagged";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
    EXPECT_EQ(tagColors(first), std::vector<TagColor> { TagColor::green });
    EXPECT_TRUE(tagNames(third).empty());

    // With every file present, each one gets the names.
    setTagNames(std::vector<Url> { first, third }, { "Keep" });
    EXPECT_EQ(tagNames(third), std::vector<std::string> { "Keep" });
}
