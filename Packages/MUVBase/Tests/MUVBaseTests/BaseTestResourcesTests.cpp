/*
 * Checks the test fixture locations in a tree that lacks the audio package, and checks the upward
 * search for the fixture folder in a temporary tree built for the purpose.
 */
#include "MUVBase/Testing/BaseTestResources.hpp"

#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using MUVBase::BaseTestResources;

// This tree has no audio package beside it: the fixtures are absent, the folders are not.
TEST(BaseTestResources, WithoutTheFixtureTreeEveryFixtureIsAbsent)
{
    using Audio = BaseTestResources::Audio;
    // Samples fixtures at every depth of the chain (Audio, Formats, XML) to show that absence
    // reaches each level.
    for (const auto* member : { &Audio::folder(), &Audio::bext(), &Audio::boom(), &Audio::noDataChunk(),
             &Audio::Formats::folder(), &Audio::Formats::tabla(), &Audio::Formats::tabla_m4a(),
             &BaseTestResources::XML::folder(), &BaseTestResources::XML::demoPackIndex() })
        EXPECT_FALSE(*member);
    // Stays empty because all seven start fixtures are absent here.
    EXPECT_TRUE(Audio::allCases().empty());
    EXPECT_FALSE(BaseTestResources::tempDirectory().isEmpty());
    auto home = platform::FileManager::defaultManager().homeDirectoryForCurrentUser();
    // The caches folder is home plus a fixed suffix, whatever bundle runs the test.
    EXPECT_EQ(BaseTestResources::muvCachesDirectory().path(), home.path() + "/Library/Caches/com.muvola.MUV");

    Audio::setAllCases({ platform::Url::fileURLWithPath("/tmp/a.wav") });
    EXPECT_EQ(Audio::allCases().size(), 1u);
    // Puts the list back to empty, which is this tree's start value, so later tests in the same
    // process are unaffected.
    Audio::setAllCases({});
}

TEST(BaseTestResources, TheFixtureFolderIsFoundUpwardsPastUnreadableFolders)
{
    platform::test::TestFolder root;
    auto resources = root.path() / "Packages" / "MUVAudio" / "Tests" / "MUVAudioTests" / "TestResources";
    std::filesystem::create_directories(resources);
    // A folder named MUVAudio without the test resources does not stop the search.
    std::filesystem::create_directories(root.path() / "Packages" / "MUVBase" / "Sources" / "MUVAudio");
    auto source = root.write("Packages/MUVBase/Sources/Testing/BaseTestResources.cpp");
    auto found = BaseTestResources::findResourcesFolder(platform::Url::fileURLWithPath(source));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path(), resources.string());

    // None of these folders exist, so every listing fails and is passed over until the walk ends
    // at the root with nothing.
    EXPECT_FALSE(BaseTestResources::findResourcesFolder(platform::Url::fileURLWithPath(root / "nowhere/a/b.cpp")));
}
