/*
 * Tests ButtonImageState: how the constructor keeps or redraws the normal and alternate images,
 * and which image subscripting gives for each control state. It also checks how writing a state's
 * image updates the base copy, and how tinting starts from the shown image while the base copy
 * stays untinted. Images are solid squares, and colours are checked at the centre pixel.
 */
#include "MUVUtils/Skin/ButtonImageState.hpp"

#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

using namespace MUVUtils;
using platform::Color;
using platform::ControlStateValue;
using platform::Image;
using platform::Size;

namespace {

std::shared_ptr<Image> solid(Color color, Size size = { 32, 32 })
{
    // A solid image of one colour, 32 by 32 unless another size is given.
    return QRVKUtils::imageWithColor(color, size);
}

// The colour in the middle of the image drawn at its own size.
platform::qt::Rgba centre(const std::shared_ptr<Image>& image)
{
    auto cg = QRVKUtils::cgImage(*image);
    // An image without a bitmap gives a default Rgba, so colour checks on it fail rather than
    // crash.
    return cg ? cg->bitmap().colorAt(cg->width() / 2, cg->height() / 2) : platform::qt::Rgba {};
}

} // namespace

TEST(ButtonImageState, WithoutASizeKeepsTheImagesAndCopiesTheBase)
{
    auto image = solid(Color::sRGB(1, 0, 0));
    auto alternate = solid(Color::sRGB(0, 0, 1));
    ButtonImageState state(image, alternate, std::nullopt);
    EXPECT_EQ(state.image(), image);
    EXPECT_EQ(state.alternateImage(), alternate);
    ASSERT_TRUE(state.baseImage());
    // The base is a distinct object of the same size, so tints applied later can be undone from
    // it.
    EXPECT_NE(state.baseImage(), image);
    EXPECT_EQ(state.baseImage()->size(), image->size());
    EXPECT_FALSE(state.color());

    const ButtonImageState empty;
    EXPECT_FALSE(empty.image());
    EXPECT_FALSE(empty.alternateImage());
    EXPECT_FALSE(empty.baseImage());
}

TEST(ButtonImageState, WithASizeRedrawsEachImageSeparately)
{
    auto image = solid(Color::sRGB(1, 0, 0));
    ButtonImageState state(image, solid(Color::sRGB(0, 0, 1)), Size { 16, 16 });
    ASSERT_TRUE(state.image() && state.baseImage() && state.alternateImage());
    EXPECT_NE(state.image(), image);
    EXPECT_NE(state.image(), state.baseImage());
    EXPECT_EQ(state.image()->size(), (Size { 16, 16 }));
    EXPECT_EQ(state.baseImage()->size(), (Size { 16, 16 }));
    EXPECT_EQ(state.alternateImage()->size(), (Size { 16, 16 }));
    // The alternate is redrawn from its own blue source, not from the red normal image.
    EXPECT_NEAR(centre(state.alternateImage()).blue, 1, 0.01);

    ButtonImageState noAlternate(image, nullptr, Size { 16, 16 });
    EXPECT_FALSE(noAlternate.alternateImage());
    // An image with nothing to draw cannot be redrawn.
    ButtonImageState blank(Image::withSize({ 8, 8 }), nullptr, Size { 16, 16 });
    EXPECT_FALSE(blank.image());
    EXPECT_FALSE(blank.baseImage());
}

TEST(ButtonImageState, ReadsTheAlternateImageOnlyWhenOn)
{
    auto image = solid(Color::sRGB(1, 0, 0));
    auto alternate = solid(Color::sRGB(0, 0, 1));
    struct Case {
        std::shared_ptr<Image> alternate;
        ControlStateValue state;
        std::shared_ptr<Image> expected;
    };
    const Case cases[] = {
        { alternate, ControlStateValue::on, alternate },
        { alternate, ControlStateValue::off, image },
        { alternate, ControlStateValue::mixed, image },
        { nullptr, ControlStateValue::on, image },
        { nullptr, ControlStateValue::mixed, image },
    };
    // Only the on state reads the alternate image, and only when one exists. Off and mixed give
    // the normal image in every case listed.
    for (const auto& c : cases)
        EXPECT_EQ(ButtonImageState(image, c.alternate)[c.state], c.expected) << static_cast<int>(c.state);
}

TEST(ButtonImageState, WritingAStateReplacesItsImage)
{
    auto image = solid(Color::sRGB(1, 0, 0));
    ButtonImageState state(image, nullptr);
    const auto base = state.baseImage();

    auto alternate = solid(Color::sRGB(0, 0, 1));
    state.set(ControlStateValue::on, alternate);
    // Writing the on state changes only the alternate, and the base copy stays the same object.
    EXPECT_EQ(state[ControlStateValue::on], alternate);
    EXPECT_EQ(state.baseImage(), base);

    auto other = solid(Color::sRGB(0, 1, 0));
    // Mixed writes the normal image, as off does, and the base copy is remade from the new green
    // image.
    state.set(ControlStateValue::mixed, other);
    EXPECT_EQ(state.image(), other);
    ASSERT_TRUE(state.baseImage());
    EXPECT_NE(state.baseImage(), base);
    EXPECT_NEAR(centre(state.baseImage()).green, 1, 0.01);

    // Clearing the normal image also clears its base copy but leaves the alternate alone.
    state.set(ControlStateValue::off, nullptr);
    EXPECT_FALSE(state.image());
    EXPECT_FALSE(state.baseImage());
    EXPECT_EQ(state.alternateImage(), alternate);
}

TEST(ButtonImageState, TintsTheShownImageAndRestoresTheBase)
{
    ButtonImageState state(solid(Color::sRGB(1, 0, 0)), nullptr);
    const auto base = state.baseImage();

    // Tinting the off state redraws the normal image in that colour and records the colour.
    state.setColor(ControlStateValue::off, Color::sRGB(0, 1, 0));
    EXPECT_EQ(state.color(), Color::sRGB(0, 1, 0));
    EXPECT_NEAR(centre(state.image()).green, 1, 0.01);
    EXPECT_NEAR(centre(state.image()).red, 0, 0.01);
    // A second tint starts from the tinted image; the base copy stays untinted.
    state.setColor(ControlStateValue::off, Color::sRGB(0, 0, 1));
    EXPECT_NEAR(centre(state.image()).blue, 1, 0.01);
    EXPECT_EQ(state.baseImage(), base);
    EXPECT_NEAR(centre(base).red, 1, 0.01);

    // Clearing the tint puts back the very same base object, not a fresh copy.
    state.setColor(ControlStateValue::off, std::nullopt);
    EXPECT_EQ(state.image(), base);
    EXPECT_FALSE(state.color());

    // No alternate image: only the colour is recorded.
    state.setColor(ControlStateValue::on, Color::sRGB(0, 0, 1));
    EXPECT_FALSE(state.alternateImage());
    EXPECT_EQ(state.color(), Color::sRGB(0, 0, 1));

    // Clearing the on state's tint puts the base copy of the normal image in its place.
    state.set(ControlStateValue::on, solid(Color::sRGB(0, 0, 1)));
    state.setColor(ControlStateValue::on, std::nullopt);
    EXPECT_EQ(state.alternateImage(), base);
}
