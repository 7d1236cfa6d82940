/*
 * Tests PluginKitHelper and APPEXHelper::update by running them against the script below. The
 * fixture writes the script into a temporary folder and makes it the tool before each test.
 * Because each test has its own folder, registrations and call logs never carry over between
 * tests. The tests check the registrations the helpers leave behind, the exact tool invocations
 * they make, and how exit statuses and the tool's error text turn into thrown or returned errors.
 */
#include "MUVInterchange/IAC/PluginKitHelper.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace MUVInterchange;
using platform::Url;

namespace {

// A stand-in for the registration tool: it keeps a registry file of bundle paths beside itself,
// lists them in the tool's line format, and records every call. A file "fail-add" or "fail-remove"
// beside it makes that operation exit with a failing status.
const char* fakeTool = R"(#!/bin/sh
dir=$(dirname "$0")
echo "$*" >> "$dir/calls"
case "$1" in
  -v|-vD)
    [ -f "$dir/registry" ] || exit 0
    while IFS= read -r path; do printf '+    %s(1.0)\t2026-01-01 00:00:00 +0000\t%s\n' "$4" "$path"; done < "$dir/registry"
    ;;
  -a)
    if [ -f "$dir/fail-add" ]; then echo "cannot register $2" >&2; exit 3; fi
    echo "$2" >> "$dir/registry"
    ;;
  -r)
    if [ -f "$dir/fail-remove" ]; then echo "cannot remove $2" >&2; exit 4; fi
    grep -vxF "$2" "$dir/registry" > "$dir/registry.new"; mv "$dir/registry.new" "$dir/registry"
    ;;
esac
)";

class PluginKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto tool = folder.write("pluginkit", fakeTool);
        // Makes the script executable; otherwise running it fails the same way a missing tool
        // does.
        std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
        PluginKitHelper::setToolURL(Url::fileURLWithPath(tool));
    }
    // The tool URL is static state, so it is put back at the system path for tests outside this
    // fixture.
    void TearDown() override { PluginKitHelper::setToolURL(Url::fileURLWithPath("/usr/bin/pluginkit")); }

    // Returns an empty list when the calls file does not exist, since reading from a stream that
    // failed to open reads nothing.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::ifstream file(folder / "calls");
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }
    std::string bundle(const std::string& name) const
    {
        // The bundle directory must exist, because update refuses a missing bundle before running
        // the tool.
        std::filesystem::create_directories(folder / name);
        return folder / name;
    }

    platform::test::TestFolder folder;
    const std::string id = "com.muvola.MUV.Zuvavu";
};

// Turns a thrown platform::Error into its message, or gives "no error" when the body returns
// normally; any other exception is passed on.
std::string message(const std::function<void()>& body)
{
    try {
        body();
    } catch (const platform::Error& error) {
        return error.localizedDescription();
    }
    return "no error";
}

} // namespace

TEST(PluginKitListing, ReadsTheBundlePathFromTheLastField)
{
    struct Case {
        const char* line;
        std::optional<std::string> path;
    };
    // The path is the last tab-separated field, cut one character after the lowercase .appex. For
    // example, "/Lib/X.appex/Contents/Info.plist" gives "/Lib/X.appex/". Line ends after it are
    // trimmed, a line with no tab is used whole, and an empty last field gives nothing.
    const Case cases[] = {
        { "+    com.x(1.0)\tUUID\t/Applications/A.app/Contents/PlugIns/X.appex",
            "/Applications/A.app/Contents/PlugIns/X.appex" },
        { "+    com.x(1.0)\tUUID\t   /Lib/X.appex", "   /Lib/X.appex" }, // kept exactly, blanks too
        { "/Lib/X.appex", "/Lib/X.appex" }, // no tab: the whole line
        { "a\t/Lib/X.appex\n", "/Lib/X.appex" }, // the line end after it is trimmed
        { "a\t/Lib/X.appex\n\n\n", "/Lib/X.appex" },
        { "a\t/Lib/X.appex/Contents/Info.plist", "/Lib/X.appex/" }, // one character after it stays
        { "a\t  /Lib/X.appex \t", std::nullopt }, // the last field is empty
        { "a\t/Lib/X.app", std::nullopt }, { "a\t/Lib/X.APPEX", std::nullopt }, { "", std::nullopt },
        { "\t", std::nullopt }, { "a\t.appex", ".appex" },
        { "a\t/Lib/X.appex\xC3\xA9tail", "/Lib/X.appex\xC3\xA9" }, // a whole character, not half of one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(PluginKitHelper::pathFromListingLine(c.line), c.path);
    }
    // "\r\n" yields "b" and then an empty string, so the carriage return and the line feed each
    // end a line; the escaped sequence after c also ends one.
    EXPECT_EQ(PluginKitHelper::splitLines("a\nb\r\nc\xE2\x80\xA8"
                                          "d"),
        (std::vector<std::string> { "a", "b", "", "c", "d" }));
}

TEST_F(PluginKit, UpdateRegistersRemovesAndReplacesAgainstTheTool)
{
    const auto first = bundle("First.appex");
    const auto second = bundle("Second Copy.appex");

    // Nothing registered yet: there is nothing to remove and the bundle is added.
    APPEXHelper::update(Url::fileURLWithPath(first), id);
    // With nothing registered, update lists twice, makes no remove call, and then adds the bundle.
    EXPECT_EQ(calls(), (std::vector<std::string> { "-vD -m -i " + id, "-vD -m -i " + id, "-a " + first }));
    EXPECT_EQ(PluginKitHelper::allInstances(id), std::vector { first });
    EXPECT_EQ(PluginKitHelper::installedInstance(id), first);

    // addInstance registers directly, without listing first.
    PluginKitHelper::addInstance(second);
    EXPECT_EQ(PluginKitHelper::allInstances(id), (std::vector { first, second }));
    // With several listed, the last line decides.
    EXPECT_EQ(PluginKitHelper::installedInstance(id), second);

    // After the update only first stays registered, and the call log shows second was removed.
    APPEXHelper::update(Url::fileURLWithPath(first), id);
    EXPECT_EQ(PluginKitHelper::allInstances(id), std::vector { first });
    auto all = calls();
    EXPECT_NE(std::find(all.begin(), all.end(), "-r " + second), all.end());

    PluginKitHelper::removeAllInstances(id);
    EXPECT_TRUE(PluginKitHelper::allInstances(id).empty());
    EXPECT_FALSE(PluginKitHelper::installedInstance(id));
    const auto before = calls().size();
    // With nothing listed, removeAllInstances throws after exactly one more call, the listing, so
    // it makes no remove call.
    EXPECT_EQ(message([&] { PluginKitHelper::removeAllInstances(id); }), "Failed to find instances of " + id);
    EXPECT_EQ(calls().size(), before + 1);
}

TEST_F(PluginKit, FailingStatusesAreFailures)
{
    const auto first = bundle("First.appex");
    const auto second = bundle("Second.appex");

    folder.write("fail-add", "");
    // The message holds both the tool's exit status and its error output.
    auto text = message([&] { APPEXHelper::update(Url::fileURLWithPath(first), id); });
    EXPECT_NE(text.find("failed with status 3"), std::string::npos) << text;
    EXPECT_NE(text.find("cannot register " + first), std::string::npos) << text;
    // A failed add leaves nothing registered.
    EXPECT_TRUE(PluginKitHelper::allInstances(id).empty());
    std::filesystem::remove(folder / "fail-add");

    PluginKitHelper::addInstance(first);
    PluginKitHelper::addInstance(second);
    folder.write("fail-remove", "");
    platform::test::LogCapture log;
    // removeInstance returns the error instead of throwing, and logs the failing status.
    auto error = PluginKitHelper::removeInstance(first);
    ASSERT_TRUE(error);
    EXPECT_TRUE(log.contains("failed with status 4"));
    // The first refusal stops the removal; the rest stay registered.
    EXPECT_EQ(message([&] { PluginKitHelper::removeAllInstances(id); }), "Failed to remove instance at " + first);
    auto all = calls();
    // No remove was ever tried for second.
    EXPECT_EQ(std::count(all.begin(), all.end(), "-r " + second), 0);
    // update fails on the same removal, before trying to add, so both bundles stay registered.
    EXPECT_EQ(message([&] { APPEXHelper::update(Url::fileURLWithPath(first), id); }),
        "Failed to remove instance at " + first);
    EXPECT_EQ(PluginKitHelper::allInstances(id), (std::vector { first, second }));
}

TEST_F(PluginKit, MissingBundleOrToolFailsClearly)
{
    // A missing bundle is refused before the tool runs, so no call is logged.
    EXPECT_EQ(message([&] { APPEXHelper::update(Url::fileURLWithPath(folder / "Missing.appex"), id); }),
        "appex bundle is missing");
    EXPECT_TRUE(calls().empty());

    // With a tool path that does not exist, listing and adding throw, removeInstance returns an
    // error and logs it, and update throws even for a bundle that exists.
    PluginKitHelper::setToolURL(Url::fileURLWithPath(folder / "no-such-tool"));
    EXPECT_THROW(PluginKitHelper::allInstances(id), platform::Error);
    EXPECT_THROW(PluginKitHelper::installedInstance(id), platform::Error);
    EXPECT_THROW(PluginKitHelper::addInstance(bundle("X.appex")), platform::Error);
    platform::test::LogCapture log;
    EXPECT_TRUE(PluginKitHelper::removeInstance(folder / "X.appex"));
    EXPECT_FALSE(log.entries().empty());
    EXPECT_THROW(APPEXHelper::update(Url::fileURLWithPath(bundle("Y.appex")), id), platform::Error);
}
