/*
 * Checks four helpers against known inputs: turning mount-table text into mount points, parsing
 * recently-used times, the two text collation orders, and extended attributes and directory
 * walking on a scratch folder made by TestFolder. The attribute and walk tests create real files,
 * so they depend on the temporary folder's file system, and the attribute test skips itself when a
 * first write is refused.
 */
#include "Platform/Foundation/DirectoryEnumerator.hpp"
#include "Platform/Foundation/ExtendedAttributes.hpp"
#include "Platform/Foundation/FileSystemInfo.hpp"
#include "Platform/Foundation/RecentlyUsed.hpp"
#include "Platform/Foundation/TextComparison.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
using platform::test::TestFolder;

TEST(FileSystemInfo, MountPointsFromTheMountTable)
{
    // Four lines in the mountinfo layout, where the fifth field is the mount point. An octal
    // escape stands for a space in one line and a backslash in another, and the malformed line is
    // expected to be dropped rather than fail the parse.
    const std::string table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                              "35 22 8:2 / /media/My\\040Disk rw - vfat /dev/sda2 rw\n"
                              "garbage\n"
                              "36 22 8:3 / /media/back\\134slash rw - ext4 /dev/sda3 rw\n";
    // The mount points come out in table order with escapes decoded, so My\040Disk becomes My
    // Disk.
    EXPECT_EQ(
        mountPointsFromMountInfo(table), (std::vector<std::string> { "/", "/media/My Disk", "/media/back\\slash" }));
    // This reads the live system, so it only asks that at least one volume is reported.
    EXPECT_FALSE(mountedVolumeURLs().empty());
}

TEST(RecentlyUsed, TimesAsTheListWritesThem)
{
    // A nullopt expectation means the text must be rejected.
    struct Case {
        const char* text;
        std::optional<double> unix;
    };
    // The first and third rows name one instant: 11:20:30 at +01:00 is 10:20:30 UTC, so both give
    // 1709288430, and a .25 fraction carries through. A time with no zone is rejected, as are
    // month 13 and free text.
    const Case cases[] = {
        { "2024-03-01T10:20:30Z", 1709288430 },
        { "2024-03-01T10:20:30.25Z", 1709288430.25 },
        { "2024-03-01T11:20:30+01:00", 1709288430 },
        { "2024-03-01T10:20:30", std::nullopt },
        { "2024-13-01T10:20:30Z", std::nullopt },
        { "yesterday", std::nullopt },
    };
    for (const auto& c : cases) {
        auto date = RecentlyUsed::parseTime(c.text);
        // ASSERT stops the test before the optional is dereferenced when a parse wrongly succeeds
        // or fails.
        ASSERT_EQ(date.has_value(), c.unix.has_value()) << c.text;
        if (date) {
            EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), *c.unix) << c.text;
        }
    }
}

TEST(TextComparison, FileBrowserAndCaseInsensitiveOrders)
{
    // The file-browser order compares digit runs as numbers, so 2 sorts before 10. The
    // case-insensitive order compares character by character, so '1' before '2' puts Track 10
    // first.
    EXPECT_EQ(collation::localizedStandardCompare("track 2", "Track 10"), ComparisonResult::orderedAscending);
    EXPECT_EQ(collation::localizedCaseInsensitiveCompare("track 2", "Track 10"), ComparisonResult::orderedDescending);
    EXPECT_EQ(collation::localizedStandardCompare("ABC", "abc"), ComparisonResult::orderedSame);
    EXPECT_EQ(collation::localizedCaseInsensitiveCompare("b", "A"), ComparisonResult::orderedDescending);
}

TEST(ExtendedAttributes, NamesValuesAndLimits)
{
    // A name outside a known namespace gets the user. prefix, and names already in user. or
    // trusted. pass through unchanged.
    EXPECT_EQ(ExtendedAttributes::systemName("com.apple.metadata:x"), "user.com.apple.metadata:x");
    EXPECT_EQ(ExtendedAttributes::systemName("user.x"), "user.x");
    EXPECT_EQ(ExtendedAttributes::systemName("trusted.x"), "trusted.x");

    TestFolder folder;
    auto file = folder.write("file");
    // The probe write decides whether the rest of the test can run at all.
    try {
        ExtendedAttributes::setValue(file, "probe", { 1 });
    } catch (const Error& error) {
        GTEST_SKIP() << "the temporary folder's file system keeps no user extended attributes: "
                     << error.localizedDescription();
    }
    ExtendedAttributes::setValue(file, "big", Data(2000, 7));
    EXPECT_EQ(ExtendedAttributes::value(file, "big"), Data(2000, 7));
    try {
        // A read capped at 1000 bytes must throw E2BIG rather than truncate the 2000-byte value.
        ExtendedAttributes::value(file, "big", 1000);
        ADD_FAILURE() << "a value above the limit is refused";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), E2BIG);
    }
    ExtendedAttributes::removeValue(file, "big");
    // Once the attribute is removed, reading it throws instead of returning empty data.
    EXPECT_THROW(ExtendedAttributes::value(file, "big"), Error);
}

TEST(DirectoryEnumerator, PreOrderWithOptionsAndNoLinkFollowing)
{
    TestFolder folder;
    folder.write("b/inner");
    folder.write("a");
    folder.write(".hidden/x");
    folder.write("Tool.app/Contents/x");
    // This link points back at the root, so a walk that followed links would never end. The
    // expected lists show loop only as an entry.
    std::filesystem::create_directory_symlink(folder.path(), folder / "loop");
    auto walk = [&](unsigned options) {
        std::vector<std::string> seen;
        // Each walk turns the results into paths relative to the folder so they compare as plain
        // strings.
        auto enumerator = DirectoryEnumerator::make(Url::fileURLWithPath(folder.path().string()), options);
        while (auto url = enumerator->nextObject())
            seen.push_back(std::filesystem::path(url->path()).lexically_relative(folder.path()).string());
        return seen;
    };
    // The walk is pre-order, each folder just before its contents, with siblings in byte order, so
    // the dot and the capital letter sort ahead of lowercase names.
    EXPECT_EQ(walk(0),
        (std::vector<std::string> { ".hidden", ".hidden/x", "Tool.app", "Tool.app/Contents", "Tool.app/Contents/x", "a",
            "b", "b/inner", "loop" }));
    // Hidden entries and their children vanish. Tool.app is listed but, being a package, is not
    // entered.
    EXPECT_EQ(
        walk(DirectoryEnumerationOptions::skipsHiddenFiles | DirectoryEnumerationOptions::skipsPackageDescendants),
        (std::vector<std::string> { "Tool.app", "a", "b", "b/inner", "loop" }));
    // Only the top level is listed.
    EXPECT_EQ(walk(DirectoryEnumerationOptions::skipsSubdirectoryDescendants),
        (std::vector<std::string> { ".hidden", "Tool.app", "a", "b", "loop" }));
    // A folder that does not exist yields no enumerator at all.
    EXPECT_FALSE(DirectoryEnumerator::make(Url::fileURLWithPath(folder / "missing")));
}
