/*
 * Tests several small value types. MovementDirection has unit values and conversions, LoadProgress
 * is a counter divided by a fixed total, and Rescale is an unclamped linear map. StateImage picks
 * an image by control state, and StereoState has string raw values. Every check uses exact
 * equality, so the floating values chosen are exactly representable.
 */
#include "QRVKUtils/Definitions/LoadProgress.hpp"
#include "QRVKUtils/Definitions/MovementDirection.hpp"
#include "QRVKUtils/Definitions/Rescale.hpp"
#include "QRVKUtils/Definitions/StateImage.hpp"
#include "QRVKUtils/Definitions/StereoState.hpp"

#include "Platform/Graphics/Image.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using namespace QRVKUtils;
using platform::ControlStateValue;

TEST(MovementDirection, UnitValuesAndConstructors)
{
    EXPECT_EQ(rawValue(MovementDirection::forward), 1);
    EXPECT_EQ(intValue(MovementDirection::backward), -1);
    EXPECT_EQ(auValue(MovementDirection::backward), -1.0f);
    EXPECT_EQ(doubleValue(MovementDirection::forward), 1.0);
    EXPECT_EQ(cgFloat(MovementDirection::backward), -1.0);
    EXPECT_TRUE(boolValue(MovementDirection::forward));
    EXPECT_FALSE(boolValue(MovementDirection::backward));
    EXPECT_EQ(inverse(MovementDirection::forward), MovementDirection::backward);
    EXPECT_EQ(inverse(MovementDirection::backward), MovementDirection::forward);

    struct Case {
        int raw;
        std::optional<MovementDirection> expected;
    };
    // Only 1 and -1 name a direction; 0 and 2 give none.
    for (auto test : { Case { 1, MovementDirection::forward }, Case { -1, MovementDirection::backward },
             Case { 0, std::nullopt }, Case { 2, std::nullopt } })
        EXPECT_EQ(movementDirectionFromRawValue(test.raw), test.expected) << test.raw;
    EXPECT_EQ(movementDirection(true), MovementDirection::forward);
    EXPECT_EQ(movementDirection(false), MovementDirection::backward);
    EXPECT_EQ(movementDirection(FloatingPointSign::minus), MovementDirection::backward);
}

TEST(LoadProgress, CountsAgainstTheTotalWithoutClamping)
{
    struct Case {
        std::int64_t total;
        int increments;
        double progress;
    };
    // Progress is loaded divided by total with no clamping: 5 of 4 gives 1.25, and a total of -2
    // after 1 gives -0.5. A total of 0 gives 0 instead of a division by zero.
    const Case cases[] = { { 4, 3, 0.75 }, { 4, 5, 1.25 }, { 0, 3, 0.0 }, { -2, 1, -0.5 } };
    for (const auto& test : cases) {
        LoadProgress counter(test.total);
        for (int i = 0; i < test.increments; ++i)
            counter.increment();
        EXPECT_EQ(counter.loaded(), test.increments);
        EXPECT_EQ(counter.progress(), test.progress) << test.total << " after " << test.increments;
    }
}

TEST(LoadProgress, IncrementsFromManyThreadsAreNeverLost)
{
    // Eight threads each increment 1000 times, so a lost update would leave loaded below 8000 and
    // progress below 1.0.
    LoadProgress counter(8000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                counter.increment();
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter.loaded(), 8000);
    EXPECT_EQ(counter.progress(), 1.0);
}

TEST(Rescale, MapsTheDomainOntoTheRangeWithoutClamping)
{
    // Domain 0..10 maps onto 0..100. rescale(5) is 50, and uninterpolate(15) is 1.5 because 15
    // lies one and a half domain widths from 0.
    Rescale scale(0, 10, 0, 100);
    EXPECT_EQ(scale.rescale(5), 50);
    EXPECT_EQ(scale.uninterpolate(15), 1.5);
    EXPECT_EQ(scale.rescale(-1), -10);
    // interpolate takes a fraction of the range: 0.25 of 0..100 is 25.
    EXPECT_EQ(scale.interpolate(0.25), 25);
    EXPECT_EQ(scale.domain1, 10) << "the constructor takes the domain first";
    EXPECT_EQ(scale.range1, 100);

    // An empty domain divides by 1 / domain1.
    EXPECT_EQ(Rescale(2, 2, 0, 1).uninterpolate(3), 2);
    // With domain1 at 0, 1 / domain1 is infinite, so a finite input gives 0 and an infinite one
    // gives NaN. For Rescale(2, 2), (3 − 2) / (1 / 2) gives 2.
    EXPECT_EQ(Rescale(0, 0, 0, 1).uninterpolate(3), 0);
    EXPECT_TRUE(std::isnan(Rescale(0, 0, 0, 1).uninterpolate(INFINITY)));
}

TEST(StateImage, OnSelectsTheAlternateImageAndEveryOtherStateTheImage)
{
    auto off = std::make_shared<platform::Image>(platform::Size { 1, 1 });
    auto on = std::make_shared<platform::Image>(platform::Size { 2, 2 });
    StateImage images { off, on };
    // Only on picks alternateImage; off and mixed both give image.
    EXPECT_EQ(images[ControlStateValue::on], on);
    EXPECT_EQ(images[ControlStateValue::off], off);
    EXPECT_EQ(images[ControlStateValue::mixed], off);

    auto replacement = std::make_shared<platform::Image>(platform::Size { 3, 3 });
    // The subscript yields the chosen field itself, so assigning through on replaces
    // alternateImage and leaves image alone.
    images[ControlStateValue::on] = replacement;
    EXPECT_EQ(images.alternateImage, replacement);
    EXPECT_EQ(images.image, off);
}

TEST(StereoState, RawValuesReadBackExactly)
{
    for (auto state : { StereoState::normal, StereoState::flipped, StereoState::mono })
        EXPECT_EQ(stereoStateFromRawValue(rawValue(state)), state);
    EXPECT_EQ(rawValue(StereoState::mono), "mono");
    // Parsing is case-sensitive, and empty text matches no state.
    EXPECT_EQ(stereoStateFromRawValue("Mono"), std::nullopt);
    EXPECT_EQ(stereoStateFromRawValue(""), std::nullopt);
}
