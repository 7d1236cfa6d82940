/*
 * Builds the separator row: a fixed-height frame, a dark line layer made on first use, and a
 * resize path that pins the height at 10 and redraws the line through the middle.
 */
#include "VURIV/Buttons/GradientButton/StringValueButton.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"

namespace VURIV {

using namespace platform;

ButtonSeparator::ButtonSeparator()
    : StringValueButton(Rect(0, 0, 100, 10))
{
    setUp();
}

ButtonSeparator::ButtonSeparator(const Coder& coder)
    : StringValueButton(Rect(0, 0, 100, 10))
{
    // Nothing of the archive is read: a separator has no settings.
    (void)coder;
    setUp();
}

const std::shared_ptr<QRVKUI::ActionCALayer>& ButtonSeparator::line()
{
    if (!m_line) {
        m_line = std::make_shared<QRVKUI::ActionCALayer>();
        m_line->setBackgroundColor(MUVUtils::MUVColor::darkGray());
    }
    return m_line;
}

void ButtonSeparator::setUp()
{
    // The closing setFrameSize applies the fixed height and places the line once it is attached.
    setMinimumSize(Size(18, 10));
    setWantsLayer(true);
    layer()->addSublayer(line());
    setDrawsBackground(false);
    backgroundLayer()->setHidden(true);
    setEnabled(false);
    setTitle("");
    setFrameSize(frame().size);
}

void ButtonSeparator::setFrameSize(const Size& size)
{
    // The height is forced to 10 whatever is asked; only the width is taken.
    StringValueButton::setFrameSize(Size(size.width, 10));
    placeLine();
}

void ButtonSeparator::placeLine()
{
    // Skipped before the line exists or while the width is zero.
    if (!m_line || frame().width() == 0)
        return;
    auto origin = m_line->frame().origin;
    // One point high at y = (10 − 1) / 2 = 4.5, full width, keeping its x.
    m_line->setFrame(Rect(origin.x, (frame().height() - 1) / 2, frame().width(), 1));
}

} // namespace VURIV
