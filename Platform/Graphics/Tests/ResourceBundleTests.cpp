/*
 * Checks where ResourceBundle looks for the bundle of a name. The bundle name is the name, an
 * underscore, the name again and ".bundle". A copy in the main bundle's Resources folder wins over
 * one in the code folder, and that one wins over the main folder's. Unknown names and names with
 * path parts find nothing. require ends the process with the bundle's name in its message.
 */
#include "Platform/Graphics/ResourceBundle.hpp"

#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

TEST(ResourceBundle, LooksBesideTheMainResourcesThenTheCodeThenTheMainFolder)
{
    const test::TestFolder folder;
    const auto& root = folder.path();
    const auto main = root / "Main";
    const auto code = root / "Code";
    std::filesystem::create_directories(main / "Resources");
    std::filesystem::create_directories(code / "Kit_Kit.bundle");
    std::filesystem::create_directories(main / "Kit_Kit.bundle");
    // The main bundle is replaced for this test and set back to nullptr at its end, so later tests
    // do not see it.
    Bundle::setMain(Bundle::at(main));

    EXPECT_EQ(ResourceBundle::bundleName("Kit"), "Kit_Kit.bundle");
    // Both the code folder and the main folder hold the bundle here, and the code folder's copy
    // wins.
    EXPECT_EQ(ResourceBundle::find("Kit", code), code / "Kit_Kit.bundle");
    std::filesystem::create_directories(main / "Resources" / "Kit_Kit.bundle");
    EXPECT_EQ(ResourceBundle::find("Kit", code), main / "Resources" / "Kit_Kit.bundle");
    EXPECT_EQ(ResourceBundle::find("Other", code), std::nullopt);
    // A name with path components finds nothing, even though the bundle exists.
    EXPECT_EQ(ResourceBundle::find("../Code/Kit", code), std::nullopt);

    Bundle::setMain(nullptr);
}

TEST(ResourceBundleDeathTest, MissingBundleIsFatalWithItsName)
{
    // The death message must carry the joined bundle name.
    EXPECT_DEATH(ResourceBundle::require("Nowhere", "/nonexistent"), "unable to find bundle named Nowhere_Nowhere");
}
