#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Views/BorderedBackgroundView.hpp"
#include "VURIV/Views/HorizontalDividedPillView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/Graphics/Path.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace VURIV;
using Key = QRVKUI::ComponentColor::Key;

TEST(BorderedBackgroundView, FillsFaintlyAndDrawsItsBorderOnlyWhileFocused)
{
    BorderedBackgroundView view(Rect(0, 0, 120, 30));
    const auto colors = MUVComponentColor();
    EXPECT_EQ(view.cornerRadius(), 8);
    EXPECT_EQ(view.layer()->cornerRadius(), 8);
    EXPECT_EQ(view.backgroundColor(), MUVUtils::MUVColor::white().withAlphaComponent(0.06));
    EXPECT_EQ(view.layer()->backgroundColor(), view.backgroundColor());
    EXPECT_EQ(view.layer()->borderWidth(), 0);
    EXPECT_EQ(view.layer()->borderColor(), colors.get(Key::stroke).selected.withAlphaComponent(0.6));
    EXPECT_FALSE(view.isFocused());

    view.setIsFocused(true);
    EXPECT_EQ(view.layer()->borderWidth(), 1);
    view.setIsFocused(false);
    EXPECT_EQ(view.layer()->borderWidth(), 0);

    auto red = std::make_shared<QRVKUI::ComponentColor>();
    red->set(Key::background, { Color::sRGB(0, 0, 1), Color::sRGB(1, 0, 0) });
    view.setColors(red);
    EXPECT_EQ(view.layer()->backgroundColor(), Color::sRGB(1, 0, 0));
}

namespace {

// A pill 130 × 20 with three 40-wide views at x 10, 50 and 90, inserted out of order.
struct Pill {
    std::shared_ptr<HorizontalDividedPillView> view = std::make_shared<HorizontalDividedPillView>(Rect(0, 0, 130, 20));
    std::vector<std::shared_ptr<View>> parts;

    Pill()
    {
        for (double x : { 90.0, 10.0, 50.0 }) {
            auto part = std::make_shared<View>(Rect(x, 0, 40, 20));
            view->addSubview(part);
            parts.push_back(part);
        }
    }
    // The x of each separator line and its ends.
    std::vector<Rect> separators() const
    {
        std::vector<Rect> lines;
        const auto& elements = view->separatorLayer()->path().elements();
        for (std::size_t i = 0; i + 1 < elements.size(); i += 2) {
            const Point a = elements[i].points[0], b = elements[i + 1].points[0];
            lines.push_back(Rect(a.x, a.y, b.x - a.x, b.y - a.y));
        }
        return lines;
    }
};

} // namespace

TEST(HorizontalDividedPillView, DrawsSeparatorsInTheGapsAndMovesTheFirstViewLeft)
{
    Pill pill;
    pill.view->relayout();
    EXPECT_EQ(pill.parts[1]->frame().origin.x, 0);
    EXPECT_EQ(pill.separators(), (std::vector { Rect(45, 2, 0, 14), Rect(90, 2, 0, 14) }));
    EXPECT_EQ(pill.view->separatorLayer()->lineWidth(), 1);
    EXPECT_EQ(pill.view->separatorLayer()->strokeColor(), MUVUtils::MUVColor::textColor().withAlphaComponent(0.2));
    EXPECT_EQ(pill.view->layer()->cornerRadius(), 6);
    EXPECT_EQ(pill.view->layer()->backgroundColor(), MUVUtils::MUVColor::componentBackgroundColor());
}

TEST(HorizontalDividedPillView, CountsHiddenViewsAndNarrowSegmentsOut)
{
    struct Case {
        const char* name;
        std::optional<int> dividerCount;
        std::vector<int> hidden; // indices into parts (x 90, 10, 50)
        double width;
        std::vector<double> xs; // of the separators afterwards; "kept" cases start with one at 7
        bool firstMoved;
    };
    const Case cases[] = {
        { "one divider", 1, {}, 130, { 45 }, true },
        { "no divider", 0, {}, 130, {}, false },
        { "a hidden view is skipped", std::nullopt, { 2 }, 130, { 65 }, true },
        { "all hidden clears", std::nullopt, { 0, 1, 2 }, 130, {}, false },
        { "narrow segments keep the old lines", std::nullopt, {}, 10, { 7 }, false },
        { "all hidden without width keeps them", std::nullopt, { 0, 1, 2 }, 0, { 7 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pill pill;
        Path old;
        old.moveTo({ 7, 2 });
        old.lineTo({ 7, 16 });
        pill.view->separatorLayer()->setPath(old);
        for (int i : c.hidden)
            pill.parts[std::size_t(i)]->setHidden(true);
        pill.view->setDividerCount(c.dividerCount);
        pill.view->setFrameSize({ c.width, 20 });
        std::vector<double> xs;
        for (auto& line : pill.separators())
            xs.push_back(line.origin.x);
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(pill.parts[1]->frame().origin.x, c.firstMoved ? 0 : 10);
    }
}

TEST(HorizontalDividedPillView, ReadsItsCornerRadiusAgainstItsWidth)
{
    HorizontalDividedPillView view(Rect(0, 0, 30, 20));
    EXPECT_EQ(view.cornerRadius(), 6);
    view.setCornerRadius(20);
    EXPECT_EQ(view.cornerRadius(), 2);
    EXPECT_EQ(view.layer()->cornerRadius(), 6);
    view.setFrameSize({ 40, 20 });
    EXPECT_EQ(view.cornerRadius(), 20);
}
