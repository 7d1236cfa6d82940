/*
 * Runs the catalogue table through gtest checks. Every member must load, keep one image across
 * reads, draw visible pixels and match image(resource) pixel for pixel, and partners must differ
 * from their base. Aliases must share storage, while members that share a resource get separate
 * objects. The bundle directory must hold exactly the listed and splash resources, and unsafe
 * names must load nothing. A missing bundle must end the process with a named message, and contact
 * sheets are written for visual review.
 */
#include "CatalogueTable.hpp"
#include "ContactSheet.hpp"

#include "MUVIcon/CGIcon.hpp"
#include "MUVIcon/Detail/CatalogueBundle.hpp"
#include "MUVIcon/Splash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace MUVIcon;
using platform::Size;

namespace {

// The picture of an image at its own size, two pixels per point.
std::optional<platform::qt::Bitmap> pixels(const platform::Image& image)
{
    // Doubles the point size in each direction, so a 24 × 24 point image gives a 48 × 48 bitmap.
    // The cast to int happens after doubling, so 12.5 points gives 25 pixels.
    const Size size = image.size();
    return image.bitmapForPixelSize(static_cast<int>(size.width * 2), static_cast<int>(size.height * 2));
}

bool samePixels(const platform::qt::Bitmap& a, const platform::qt::Bitmap& b)
{
    // Bitmaps of different sizes count as different, which also keeps the loop below inside both
    // bitmaps.
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

bool hasVisiblePixels(const platform::qt::Bitmap& bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if ((bitmap.pixel(x, y) >> 24) > 0x40)
                return true;
    return false;
}

} // namespace

TEST(Catalogue, EveryMemberLoadsItsResourceAtItsSize)
{
    for (const auto& member : catalogueMembers()) {
        SCOPED_TRACE(member.name);
        const ImagePtr& image = member.read();
        ASSERT_TRUE(image);
        // Equal addresses show the accessor hands back one stored ImagePtr rather than a new
        // object on each call.
        EXPECT_EQ(&member.read(), &image);
        EXPECT_EQ(member.read(), image) << "a second read gives the same image";
        if (member.size != Size {}) {
            EXPECT_EQ(image->size(), member.size);
        }
        // Drawn at one and at two pixels per point.
        const auto single
            = image->bitmapForPixelSize(static_cast<int>(image->size().width), static_cast<int>(image->size().height));
        ASSERT_TRUE(single);
        EXPECT_TRUE(hasVisiblePixels(*single));
        const auto picture = pixels(*image);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(hasVisiblePixels(*picture));
        // System images have no bundle file to compare with, so they stop here.
        if (member.resource.empty())
            continue;
        // The member shows exactly the bundle's image of its resource name.
        const ImagePtr byName = MUVIcon::image(member.resource);
        ASSERT_TRUE(byName);
        // image(name) makes a new object on each call, so the member is compared with it by
        // pixels, not by pointer.
        EXPECT_NE(byName, image) << "image(named:) keeps nothing";
        const auto named = pixels(*byName);
        ASSERT_TRUE(named);
        EXPECT_TRUE(samePixels(*picture, *named));
    }
}

TEST(Catalogue, PressedActiveAndDisabledPartnersDifferFromTheirBase)
{
    std::set<std::string> names;
    for (const auto& member : catalogueMembers())
        names.insert(member.name);
    int partners = 0;
    for (const auto& member : catalogueMembers()) {
        SCOPED_TRACE(member.name);
        // A member with a "Down" or "Active" twin in the catalogue is listed with a partner.
        if (names.contains(member.name + "Down") || names.contains(member.name + "Active")) {
            EXPECT_TRUE(member.partner);
        }
        if (!member.partner)
            continue;
        ++partners;
        const ImagePtr& base = member.read();
        const ImagePtr& partner = member.partner();
        ASSERT_TRUE(base && partner);
        EXPECT_EQ(partner->size(), base->size());
        // The sizes were just checked equal, so a failure here is about content, not dimensions.
        EXPECT_FALSE(samePixels(*pixels(*base), *pixels(*partner)));
    }
    EXPECT_EQ(partners, 151);
}

TEST(Catalogue, AliasesAreTheSameImageWhicheverIsReadFirst)
{
    // The alias first here, the member it copies first in the others.
    const ImagePtr& drag = Zuvavu::importProjectDrag();
    // Addresses are compared, so the alias must return the very reference its target returns.
    EXPECT_EQ(&drag, &Logo::muvApp());
    const ImagePtr& disabled = Logo::muvAppDisabled();
    EXPECT_EQ(&Logo::videoWatermark(), &disabled);
    const ImagePtr& folder = Folder::folder();
    EXPECT_EQ(&IAC::frameioFolder(), &folder);
    // These two are compared by pointer value, not address, so they may be separate references as
    // long as both hold the same image.
    EXPECT_EQ(FileType::muvProj(), FileType::muvStack());
    ASSERT_TRUE(FileType::muvProj());
    EXPECT_EQ(&MUVIcon::audioWaveform(), &FileType::muvAudio());
    ASSERT_TRUE(MUVIcon::audioWaveform());
}

TEST(Catalogue, MembersThatShareAResourceAreSeparateImagesOfOnePicture)
{
    const std::vector<std::pair<const ImagePtr& (*)(), const ImagePtr& (*)()>> pairs {
        { TrackControls::automationButtonActive, TrackControls::automationButtonDown },
        { WindowToolbar::revealPanel, Action::forward },
        { WindowToolbar::revealPanelDown, Action::back },
    };
    for (const auto& [first, second] : pairs) {
        ASSERT_TRUE(first() && second());
        // The pointers differ but the pixels are equal, so each member keeps its own object of the
        // shared resource.
        EXPECT_NE(first(), second()) << "each member loads its resource for itself";
        EXPECT_TRUE(samePixels(*pixels(*first()), *pixels(*second())));
    }
}

TEST(Catalogue, LikeNamedMembersOfDifferentGroupsShowDifferentPictures)
{
    const std::vector<std::pair<const ImagePtr& (*)(), const ImagePtr& (*)()>> pairs {
        { Menu::detach, Action::detach },
        { LibraryNavigation::home, Locations::home },
        { LibraryNavigation::home, StockMedia::home },
        { Startup::Navigation::support, Startup::Action::support },
        { MUVIcon::statusAvailable, macOS::statusAvailable },
        { MUVIcon::statusNone, macOS::statusNone },
        { MUVIcon::lock, Replace::lock },
        { MUVIcon::lock, Zuvavu::lock },
        { Controls::lock, Controls::lockActive },
        { TrackControls::lock, TrackControls::lockDown },
        { TrackControls::effectsActive, TrackControls::effectsDown },
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [first, second] = pairs[i];
        ASSERT_TRUE(first() && second());
        // Both sides are drawn at 32 × 32 pixels whatever their point size, so a size difference
        // alone cannot make them count as different.
        const auto a = first()->bitmapForPixelSize(32, 32);
        const auto b = second()->bitmapForPixelSize(32, 32);
        ASSERT_TRUE(a && b);
        EXPECT_FALSE(samePixels(*a, *b));
    }
}

TEST(Catalogue, TheBundleHoldsExactlyTheCatalogueResources)
{
    std::set<std::string> listed;
    for (const auto& member : catalogueMembers())
        if (!member.resource.empty())
            listed.insert(member.resource);
    // Splash resources live in the bundle but have no table rows, so they are added here.
    for (const char* splash : Splash::resources)
        listed.insert(splash);
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(Detail::bundle()))
        present.insert(entry.path().stem().string());
    EXPECT_EQ(present, listed);
}

TEST(Catalogue, ImageNamedGivesNothingForUnknownOrUnsafeNames)
{
    EXPECT_FALSE(MUVIcon::image(""));
    EXPECT_FALSE(MUVIcon::image("no-such-image"));
    // A path that climbs out of the bundle and a name with an extension are both refused; only a
    // bare resource name loads.
    EXPECT_FALSE(MUVIcon::image("../MUVIcon_MUVIcon.bundle/transport-play"));
    EXPECT_FALSE(MUVIcon::image("transport-play.svg"));
    EXPECT_TRUE(MUVIcon::image("transport-play"));
}

TEST(Catalogue, ConvertsBetweenImagesAndBitmaps)
{
    auto bitmap = std::make_shared<const platform::CGImage>(platform::qt::Bitmap(64, 32));
    const ImagePtr image = nsImage(bitmap);
    ASSERT_TRUE(image);
    // A 64 × 32 pixel bitmap becomes a 64 × 32 point image, one pixel per point.
    EXPECT_EQ(image->size(), (Size { 64, 32 }));

    const auto cg = cgImage(*Transport::play());
    ASSERT_TRUE(cg);
    EXPECT_EQ(cg->width(), 24);
    EXPECT_EQ(cg->height(), 24);
}

TEST(Catalogue, TheSystemImageIsATemplate)
{
    ASSERT_TRUE(macOS::stopProgressFreestandingTemplate());
    EXPECT_TRUE(macOS::stopProgressFreestandingTemplate()->isTemplate());
    EXPECT_EQ(macOS::stopProgressFreestandingTemplate(),
        platform::Image::named(platform::Image::stopProgressFreestandingTemplateName));
}

TEST(CatalogueDeathTest, WithoutTheBundleOnlySystemImagesLoad)
{
    // The threadsafe style runs the death statement in a freshly started child process, so
    // changing the resource root does not reach other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the final Transport::play call should die, with the bundle message. If a system image
    // or CGIcon::application fails first, the child exits with 3 or 4 instead, which does not
    // match the expected message and fails the test.
    EXPECT_DEATH(
        {
            Detail::setCodeResourceRoot("/nonexistent");
            for (const auto& member : catalogueMembers())
                if (member.resource.empty() && !member.read())
                    std::exit(3);
            if (!CGIcon::application())
                std::exit(4);
            Transport::play();
        },
        "unable to find bundle named MUVIcon_MUVIcon");
}

TEST(Catalogue, ContactSheetOfEveryMember)
{
    std::vector<ContactSheetItem> items;
    for (const auto& member : catalogueMembers())
        items.push_back({ member.name, member.read() });
    const auto file = std::filesystem::path(MUV_ARTEFACT_DIR) / "MUVIconCatalogue.png";
    const auto sheet = writeContactSheet(items, file);
    ASSERT_TRUE(sheet);
    // Every member leaves a mark in its well: a blank or missing picture shows only the well's grey.
    const auto well = sheet->colorAt(int(contactSheetWell(0).origin.x * contactSheetScale) + 1,
        int(contactSheetWell(0).origin.y * contactSheetScale) + 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto rect = contactSheetWell(i);
        bool marked = false;
        for (int y = int(rect.minY() * contactSheetScale); y < int(rect.maxY() * contactSheetScale) && !marked; ++y)
            for (int x = int(rect.minX() * contactSheetScale); x < int(rect.maxX() * contactSheetScale); ++x) {
                const auto c = sheet->colorAt(x, y);
                // Summed channel differences above 0.05 mark the well. Against a 0.5 grey, a pixel
                // at 0.52 in each channel sums to 0.06 and counts, while 0.51 in each sums to 0.03
                // and does not.
                if (std::abs(c.red - well.red) + std::abs(c.green - well.green) + std::abs(c.blue - well.blue) > 0.05) {
                    marked = true;
                    break;
                }
            }
        EXPECT_TRUE(marked) << items[i].label << " draws nothing";
    }
}

TEST(Catalogue, ContactSheetPerGroup)
{
    std::map<std::string, std::vector<ContactSheetItem>> groups;
    for (const auto& member : catalogueMembers()) {
        const auto dot = member.name.rfind('.');
        // The group is the text before the last dot, so Transport.playDown goes to Transport, and
        // undotted names such as statusAvailable go to MUVIcon.
        const std::string group = dot == std::string::npos ? "MUVIcon" : member.name.substr(0, dot);
        groups[group].push_back({ member.name, member.read() });
    }
    for (std::size_t i = 0; i < Splash::resources.size(); ++i)
        groups["Splash"].push_back({ Splash::resources[i], MUVIcon::image(Splash::resources[i]) });
    for (const auto& [group, items] : groups) {
        SCOPED_TRACE(group);
        auto name = group;
        // Any dots left in a group name become hyphens in its file name.
        std::replace(name.begin(), name.end(), '.', '-');
        const auto file = std::filesystem::path(MUV_ARTEFACT_DIR) / "Groups" / (name + ".png");
        ASSERT_TRUE(writeContactSheet(items, file));
        EXPECT_GT(std::filesystem::file_size(file), 2000u);
    }
}
