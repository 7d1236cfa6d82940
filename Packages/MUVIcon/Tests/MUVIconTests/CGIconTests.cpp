/*
 * Checks each CGIcon accessor against the catalogue member it is drawn from. The first read must
 * be non-null and equal a second read, and its pixel size must equal the member's point size. Its
 * pixels must also match a fresh cgImage rendering of that member. A new CGIcon accessor is
 * covered only once it has a row in this table.
 */
#include "MUVIcon/Action.hpp"
#include "MUVIcon/CGIcon.hpp"
#include "MUVIcon/IAC.hpp"
#include "MUVIcon/LibraryNavigation.hpp"
#include "MUVIcon/MacOS.hpp"
#include "MUVIcon/Marker.hpp"

#include <gtest/gtest.h>

using namespace MUVIcon;

TEST(CGIcon, EachIsItsMemberRenderedOnceAtTheMembersSize)
{
    // read is the accessor under test and source the member it is rendered from; name only labels
    // failures through SCOPED_TRACE.
    struct Case {
        const char* name;
        const platform::CGImageRef& (*read)();
        const ImagePtr& (*source)();
    };
    const Case cases[] {
        { "muvSounds", CGIcon::muvSounds, IAC::muvSoundsAppIcon },
        { "application", CGIcon::application, macOS::applicationIcon },
        { "element", CGIcon::element, Action::element },
        { "export", CGIcon::export_, Action::export_ },
        { "frameio", CGIcon::frameio, IAC::frameio_app },
        { "soundpacks", CGIcon::soundpacks, LibraryNavigation::soundpacks },
        { "stockMedia", CGIcon::stockMedia, LibraryNavigation::mediaBridge },
        { "syncMarker", CGIcon::syncMarker, Marker::sync },
        { "video", CGIcon::video, MUVIcon::video },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& first = c.read();
        ASSERT_TRUE(first);
        EXPECT_EQ(c.read(), first) << "made once and kept";
        ASSERT_TRUE(c.source());
        // The point size is cast to int before comparing. A 24 × 24 point source must therefore
        // give a 24 × 24 pixel image, one pixel per point.
        EXPECT_EQ(first->width(), static_cast<int>(c.source()->size().width));
        EXPECT_EQ(first->height(), static_cast<int>(c.source()->size().height));
        // The same picture as a fresh rendering of the member.
        const auto fresh = cgImage(*c.source());
        ASSERT_TRUE(fresh);
        const auto& a = first->bitmap();
        const auto& b = fresh->bitmap();
        bool same = true;
        for (int y = 0; y < a.height() && same; ++y)
            for (int x = 0; x < a.width() && same; ++x)
                same = a.pixel(x, y) == b.pixel(x, y);
        EXPECT_TRUE(same);
    }
}
