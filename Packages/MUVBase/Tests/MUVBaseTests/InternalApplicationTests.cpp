/*
 * Tests the suite-application definitions: the name table against the enumeration order, round
 * trips through the property-list and JSON coders, and which keyed inputs decode or fail. It also
 * checks a few FolderName and ResponseOptionSet values. The last test points the XDG data and
 * runtime folders into a temporary folder, installs a fake application there through a desktop
 * entry and follows it from not installed, through a launch that passes the referrer, to running.
 */
#include "MUVBase/Definitions/FolderName.hpp"
#include "MUVBase/Definitions/InternalApplication.hpp"
#include "MUVBase/Definitions/ResponseOptionSet.hpp"

#include "Platform/Foundation/JSONCoder.hpp"
#include "Platform/Foundation/PropertyListCoder.hpp"
#include "Platform/Foundation/Workspace.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform::test;
using namespace MUVBase;

namespace {

// Decodes through the wrapper type, because the coders work on types that have encode and decode
// members.
InternalApplication decodeJSON(const std::string& text)
{
    return platform::JSONDecoder().decode<CodableInternalApplication>(text).value;
}

} // namespace

TEST(InternalApplication, NamesAndIdentifiers)
{
    struct Case {
        InternalApplication application;
        const char* caseName;
        const char* name;
        const char* bundleID;
    };
    const Case cases[] = {
        { InternalApplication::muv, "muv", "Muvola", "com.muvola.MUV" },
        { InternalApplication::muvtags, "muvtags", "MUV Tags", "com.muvola.muvtags" },
        { InternalApplication::muvfcpBridge, "muvfcpBridge", "MUV Audio Zuvavu", "com.muvola.MUV.MUVFCPBridge" },
        { InternalApplication::corvel, "corvel", "Corvel", "com.muvola.corvel" },
        { InternalApplication::corvelExtension, "corvelExtension", "Corvel extension", "com.muvola.corvel.extension" },
    };
    // Fails before the loop if a case is added to the enumeration but not to this table.
    ASSERT_EQ(std::size(cases), allInternalApplications.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Also checks that allInternalApplications keeps declaration order.
        EXPECT_EQ(allInternalApplications[i], c.application);
        EXPECT_EQ(caseName(c.application), c.caseName);
        EXPECT_EQ(name(c.application), c.name);
        EXPECT_EQ(bundleID(c.application), c.bundleID);
        EXPECT_EQ(downloadURL(c.application)->absoluteString(), "https://www.muvola.com");
    }
    EXPECT_STREQ(FolderName::userLibrary, "Library");
    EXPECT_STREQ(FolderName::defaultData, "MUV");
    EXPECT_STREQ(FolderName::muvSounds, "+Sounds");
    // Checks the last valid raw value and one on each side of the range 0 to 2.
    EXPECT_EQ(responseOptionSetFromRawValue(2), ResponseOptionSet::never);
    EXPECT_FALSE(responseOptionSetFromRawValue(3));
    EXPECT_FALSE(responseOptionSetFromRawValue(-1));
}

TEST(InternalApplication, EveryCaseSurvivesBothCoders)
{
    for (auto application : allInternalApplications) {
        CodableInternalApplication value { application };
        EXPECT_EQ(platform::PropertyListDecoder()
                      .decode<CodableInternalApplication>(platform::PropertyListEncoder().encode(value))
                      .value,
            application);
        EXPECT_EQ(decodeJSON(platform::JSONEncoder().encode(value)), application);
    }
    // Pins the exact keyed form: the case name as the only key, holding an empty object.
    EXPECT_EQ(
        platform::JSONEncoder().encode(CodableInternalApplication { InternalApplication::corvel }), "{\"corvel\":{}}");
}

TEST(InternalApplication, DecodingCountsOnlyCaseKeys)
{
    EXPECT_EQ(decodeJSON(R"({"corvelExtension":{}})"), InternalApplication::corvelExtension);
    // A key that names no case is ignored, so one case key still decodes.
    EXPECT_EQ(decodeJSON(R"({"corvelExtension":{},"other":{}})"), InternalApplication::corvelExtension);
    // Two case keys, no keys, and "Muv" (which matches no case because comparison is
    // case-sensitive) all count other than one case key.
    for (const char* text : { R"({"muv":{},"muvtags":{}})", "{}", R"({"Muv":{}})" }) {
        try {
            decodeJSON(text);
            ADD_FAILURE() << text;
        } catch (const platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), platform::DecodingError::Kind::typeMismatch) << text;
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.") << text;
        }
    }
    // A case key whose value is no keyed container: the decoder's own error.
    EXPECT_THROW(decodeJSON(R"({"muv":5})"), platform::DecodingError);
}

TEST(InternalApplication, FindsLaunchesAndSeesTheSuiteApplications)
{
    TestFolder folder;
    // Desktop entries are searched only in this folder's data directory, and XDG_DATA_DIRS points
    // at a folder that does not exist, so no copy installed on the machine is found.
    ScopedEnvironment data("XDG_DATA_HOME", folder / "data");
    ScopedEnvironment dirs("XDG_DATA_DIRS", folder / "none");
    // The runtime folder is redirected as well, so whatever the platform keeps there during the
    // test stays inside the test folder.
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder / "");
    auto application = InternalApplication::muvtags;

    EXPECT_FALSE(isInstalled(application));
    EXPECT_FALSE(url(application));
    EXPECT_TRUE(urls(application).empty());
    {
        platform::test::LogCapture capture;
        // Not installed yet, so open() logs and returns without launching.
        open(application, "com.muvola.MUV.MUVFCPBridge");
        EXPECT_TRUE(capture.contains("url is nil"));
    }

    auto output = folder / "referrer.txt";
    // The script writes to a temporary file and then renames it, so the output file appears only
    // when complete and the wait below never reads half a value.
    auto script
        = folder.write("bin/tags", "#!/bin/sh\nprintf '%s' \"$referrer\" > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n");
    ::chmod(script.c_str(), 0755);
    // The entry is named by the bundle identifier, and Exec passes the output path as the script's
    // first argument.
    folder.write("data/applications/com.muvola.muvtags.desktop",
        "[Desktop Entry]\nType=Application\nName=MUV Tags\nExec=" + script + " " + output + "\n");
    EXPECT_TRUE(isInstalled(application));
    EXPECT_EQ(urls(application).size(), 1u);
    open(application, "com.muvola.MUV.MUVFCPBridge");
    // The launch is asynchronous; the main loop is run until the output file appears, within the
    // limit of 10.
    ASSERT_TRUE(platform::test::spinMainLoopUntil([&] { return std::filesystem::exists(output); }, 10));
    std::ifstream stream(output);
    std::string referrer;
    std::getline(stream, referrer);
    EXPECT_EQ(referrer, "com.muvola.MUV.MUVFCPBridge");

    // The launched script has already exited, so the application is not seen as running.
    EXPECT_FALSE(isRunning(application));
    // Holding the lock under the bundle identifier is what makes isRunning report true; it is
    // released when the test ends.
    auto lock = platform::ApplicationLock::acquire(bundleID(application));
    EXPECT_TRUE(isRunning(application));
}
