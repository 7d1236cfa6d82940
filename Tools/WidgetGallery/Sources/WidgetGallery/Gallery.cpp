/*
 * Builds one family's gallery window. GalleryWindow::make creates a dark window with a top-down
 * content view, hands a Sheet over that view to the family's build function, then lays the sheet
 * out and grows the window to fit. The Sheet collects row starts and captioned widgets in order
 * and positions them only when layOut runs. record points a control at the sheet's single
 * Recorder, which turns each action into a "<name> <value>" line in the ActionLog. onAction points
 * the control at a ClosureTarget the sheet keeps. The log stores every line and passes each one to
 * an optional observer.
 */
#include "WidgetGallery/Gallery.hpp"

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Buttons/ImageButton.hpp"
#include "VURIV/Controls/HorizontalButtonSelector/HorizontalButtonSelector.hpp"
#include "VURIV/Controls/Knob/Knob.hpp"
#include "VURIV/Controls/PopUpButton/PopUpMenuButton.hpp"
#include "VURIV/Controls/SegmentedLayerControl/SegmentedLayerControl.hpp"
#include "VURIV/Controls/Sliders/BaseSlider.hpp"
#include "VURIV/Controls/Sliders/RangeSlider.hpp"
#include "VURIV/Windows/DarkWindowController.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/PopUpButton.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/SegmentedControl.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace platform;

namespace WidgetGallery {

namespace {

    // All in points: margin frames the whole sheet, gap separates widgets and rows, and
    // captionHeight is the room kept above a widget for its caption.
    constexpr double margin = 16;
    constexpr double gap = 18;
    constexpr double captionHeight = 14;

    // The window's content: laid out from the top.
    class FlippedContent : public View {
    public:
        using View::View;
        // Flipped so that y grows downward, which layOut relies on when it stacks rows from the
        // top.
        bool isFlipped() const override { return true; }
    };

    // Rounds to two decimals and lets the stream drop trailing zeros. For example, 0.756 becomes
    // 75.6, then 76, then "0.76", and 0.5 prints as "0.5".
    std::string rounded(double value)
    {
        std::ostringstream text;
        text << std::round(value * 100) / 100;
        return text.str();
    }

    // The value a control reported, as a person would read it. The library's controls keep their
    // values in properties of their own, not in the control's number.
    std::string valueText(const Control& control)
    {
        // The first cast that succeeds decides, so a control of more than one of these types is
        // read as the earliest one.
        if (auto* popUp = dynamic_cast<const PopUpButton*>(&control))
            return popUp->titleOfSelectedItem();
        if (auto* segments = dynamic_cast<const SegmentedControl*>(&control))
            return std::to_string(segments->selectedSegment());
        // Buttons report their raw state number, so each toggle click logs its new state.
        if (dynamic_cast<const Button*>(&control) || dynamic_cast<const VURIV::GradientButton*>(&control))
            return std::to_string(control.state().rawValue);
        if (dynamic_cast<const TextField*>(&control))
            return control.stringValue();
        if (auto* knob = dynamic_cast<const VURIV::Knob*>(&control))
            return rounded(knob->value());
        // The sliders that show their value say it as their own text does, so the two agree.
        if (auto* range = dynamic_cast<const VURIV::RangeSlider*>(&control)) {
            const auto tapered = range->taperedValue();
            return VURIV::RangeSlider::valueText(tapered.lowerBound, range->decimalPlaces()) + "-"
                + VURIV::RangeSlider::valueText(tapered.upperBound, range->decimalPlaces());
        }
        // A BaseSlider that shows no text is not handled here; it falls through to the later
        // checks and, failing those, to doubleValue.
        if (auto* slider = dynamic_cast<const VURIV::BaseSlider*>(&control); slider && slider->displayText())
            return VURIV::BaseSlider::valueText(
                slider->doubleValue(), slider->displayAsPercentage(), slider->textTruncationDecimalPlaces());
        if (auto* layered = dynamic_cast<const VURIV::SegmentedLayerControl*>(&control))
            return std::to_string(layered->selectedIndex().value_or(-1));
        if (auto* image = dynamic_cast<const VURIV::ImageButton*>(&control))
            return std::to_string(image->state().rawValue);
        if (auto* selector = dynamic_cast<const VURIV::HorizontalButtonSelector*>(&control))
            return std::to_string(selector->selectedIndex().value_or(-1));
        // The item chosen, which a menu button's own value does not tell.
        if (auto* menuButton = dynamic_cast<const VURIV::PopUpMenuButton*>(&control);
            menuButton && menuButton->actionMenuItem())
            return menuButton->actionMenuItem()->title();
        // The fallback rounds the plain number, for example 0.333333 to "0.33".
        return rounded(control.doubleValue());
    }

    // The target of every recorded control: notes the control's name and value.
    class Recorder : public Responder {
    public:
        explicit Recorder(ActionLog& log)
            : m_log(log)
        {
        }
        // Naming the same control again replaces its name.
        void name(const Control* control, std::string name) { m_names[control] = std::move(name); }

        bool respondsToAction(const std::string& selector) const override
        {
            return selector == "galleryAction:" || Responder::respondsToAction(selector);
        }
        // Other selectors go to the base class. A sender that is not a Control is still treated as
        // handled. A control with no name is logged under its class name.
        bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override
        {
            if (selector != "galleryAction:")
                return Responder::performAction(selector, sender);
            auto control = senderAs<Control>(sender);
            if (!control)
                return true;
            auto found = m_names.find(control.get());
            std::string line
                = (found == m_names.end() ? control->className() : found->second) + " " + valueText(*control);
            // A value control may send its action more than once for one use (a knob on press, on a
            // drag step that moved nothing and on release; a combo box on choosing and on ending the
            // edit): the same value again says nothing new. A button's every click is news, and so is
            // a menu's every choice (the image menu's Reload chosen twice reloads twice).
            if (!isButton(*control) && !dynamic_cast<const VURIV::PopUpMenuButton*>(control.get())) {
                // operator[] creates an empty entry on the first action. A line always holds a
                // name, a space and a value, so it never equals that empty entry and the first
                // action is always logged.
                auto& last = m_lastValue[control.get()];
                if (last == line)
                    return true;
                // Only the last line is remembered for each control, so a value that returns is
                // logged again: 0.5, 0.6, 0.5 gives three lines.
                last = line;
            }
            m_log.note(std::move(line));
            return true;
        }

    private:
        // The three button kinds whose every click is logged, even when the line repeats.
        static bool isButton(const Control& control)
        {
            return dynamic_cast<const Button*>(&control) || dynamic_cast<const VURIV::GradientButton*>(&control)
                || dynamic_cast<const VURIV::ImageButton*>(&control);
        }

        ActionLog& m_log;
        std::map<const Control*, std::string> m_names;
        std::map<const Control*, std::string> m_lastValue;
    };

    // The target of a control that runs a closure.
    class ClosureTarget : public Responder {
    public:
        explicit ClosureTarget(std::function<void()> action)
            : m_action(std::move(action))
        {
        }
        bool respondsToAction(const std::string& selector) const override
        {
            return selector == "perform:" || Responder::respondsToAction(selector);
        }
        bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override
        {
            if (selector != "perform:")
                return Responder::performAction(selector, sender);
            m_action();
            return true;
        }

    private:
        std::function<void()> m_action;
    };

} // namespace

// The line is stored before the observer runs, so lines() and contains already include it inside
// the observer. The observer gets a reference to the stored element.
void ActionLog::note(std::string line)
{
    m_lines.push_back(std::move(line));
    if (m_observer)
        m_observer(m_lines.back());
}

// A linear scan for an exact, whole-line match.
bool ActionLog::contains(const std::string& line) const
{
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
}

Sheet::Sheet(std::shared_ptr<View> content, ActionLog& log)
    : m_content(std::move(content))
    , m_log(log)
    , m_recorder(std::make_shared<Recorder>(log))
{
}

// The heading label is added as a subview right away but positioned only by layOut. An empty
// heading gives a row break with no label.
void Sheet::newRow(const std::string& heading)
{
    Entry entry;
    entry.startsRow = true;
    if (!heading.empty()) {
        auto label = TextField::labelWithString(heading);
        label->setFont(Font::boldSystemFontOfSize(12));
        label->setTextColor(Color::controlTextColor());
        m_content->addSubview(label);
        entry.label = label;
    }
    m_entries.push_back(std::move(entry));
}

// Caption and view become subviews now and are positioned only in layOut. A second widget under
// the same name replaces the first in the name map, while both stay in the layout.
void Sheet::place(const std::string& name, const std::shared_ptr<View>& view, const std::string& caption)
{
    Entry entry;
    entry.view = view;
    if (!caption.empty()) {
        auto label = TextField::labelWithString(caption);
        label->setFont(Font::systemFontOfSize(10));
        label->setTextColor(Color::sRGB(0.62, 0.62, 0.62));
        m_content->addSubview(label);
        entry.label = label;
    }
    m_content->addSubview(view);
    m_widgets[name] = view;
    m_entries.push_back(std::move(entry));
}

double Sheet::layOut()
{
    // The wrap width comes from the content's frame. With a width of 900 and a margin of 16, a
    // 90-wide widget at x 16 moves the next one to 16 + 90 + 18 = 124. A widget wraps once its
    // right edge would pass 884.
    const double width = m_content->frame().width();
    double x = margin, y = margin, rowHeight = 0;
    // y advances only after a row that held something, so a heading directly after a row start
    // adds no empty gap.
    auto nextRow = [&] {
        if (rowHeight > 0)
            y += rowHeight + gap;
        rowHeight = 0;
        x = margin;
    };
    for (const auto& entry : m_entries) {
        if (entry.label)
            entry.label->sizeToFit();
        if (entry.startsRow) {
            nextRow();
            if (entry.label) {
                entry.label->setFrameOrigin({ margin, y });
                y += entry.label->frame().height() + 4;
            }
            continue;
        }
        // Each at the size it ended with: a widget may be sized after it was added.
        const Size size = entry.view->frame().size;
        // The first widget of a row never wraps, even when it is wider than the space.
        if (x > margin && x + size.width > width - margin)
            nextRow();
        double top = y;
        double captionWidth = 0;
        if (entry.label) {
            entry.label->setFrameOrigin({ x, y });
            // The caption sits at the row's top and the widget 16 points lower, 14 for the caption
            // and 2 spare.
            top += captionHeight + 2;
            // The caption keeps its room too, so that a long caption over a small widget stays readable.
            captionWidth = entry.label->frame().width();
        }
        entry.view->setFrameOrigin({ x, top });
        // The row's height is its tallest widget plus any caption room above it.
        rowHeight = std::max(rowHeight, top - y + size.height);
        // Advances by the wider of the widget and its caption, so captions never overlap.
        x += std::max(size.width, captionWidth) + gap;
    }
    // The height includes the last row and the bottom margin.
    return y + rowHeight + margin;
}

void Sheet::record(const std::string& name, const std::shared_ptr<Control>& control)
{
    static_cast<Recorder&>(*m_recorder).name(control.get(), name);
    // record and onAction both set the target and the action, so whichever runs last on a control
    // decides where its action goes.
    control->setTarget(m_recorder);
    control->setAction("galleryAction:");
}

void Sheet::onAction(const std::shared_ptr<Control>& control, std::function<void()> action)
{
    // The sheet keeps the target, so the closure lives as long as the sheet, whatever the control
    // itself holds.
    auto target = std::make_shared<ClosureTarget>(std::move(action));
    keep(target);
    control->setTarget(target);
    control->setAction("perform:");
}

// Returns a pointer into the static list, which stays valid for the rest of the program; an
// unknown name gives nullptr.
const Family* familyNamed(const std::string& name)
{
    for (const auto& family : families())
        if (family.name == name)
            return &family;
    return nullptr;
}

std::unique_ptr<GalleryWindow> GalleryWindow::make(const Family& family)
{
    // Built with new because the constructor is private and make_unique could not reach it.
    std::unique_ptr<GalleryWindow> gallery(new GalleryWindow);
    const Rect frame(80, 80, family.size.width, family.size.height);
    gallery->m_window = Window::make(frame, { StyleMask::titled | StyleMask::closable });
    gallery->m_window->setTitle("Widget gallery: " + family.title);
    // Dark as the widget library's own windows are.
    gallery->m_window->setAppearance(QRVKUtils::darkAppearance());
    gallery->m_window->setBackgroundColor(VURIV::DarkWindowController::darkModeGray());
    auto content = std::make_shared<FlippedContent>(Rect(0, 0, family.size.width, family.size.height));
    gallery->m_window->setContentView(content);
    // The sheet keeps a reference to m_log, which is declared before m_sheet and so outlives it.
    gallery->m_sheet = std::make_unique<Sheet>(content, gallery->m_log);
    // build runs before layOut, so sizes set during build are the ones placed.
    family.build(*gallery->m_sheet);
    // The window grows to show every row whole.
    const double height = gallery->m_sheet->layOut();
    // The window only grows and its width stays. For example, a layOut result of 587.3 in a
    // 560-high family makes the content 900 by 588.
    if (height > family.size.height) {
        gallery->m_window->setContentSize({ family.size.width, std::ceil(height) });
        content->setFrameSize({ family.size.width, std::ceil(height) });
    }
    content->layoutSubtreeIfNeeded();
    // The first responder is set only when the family chose one.
    if (const auto& first = gallery->m_sheet->firstResponder())
        gallery->m_window->makeFirstResponder(first);
    return gallery;
}

void GalleryWindow::show()
{
    // With no screen, the placement is skipped and the window is still brought to the front.
    if (auto screen = m_window->screen()) {
        const Rect area = screen->visibleFrame();
        // Without a window manager no title bar is drawn: the room the frame keeps for one lies
        // above the screen, so that the window itself starts at the top.
        const double unframed = Window::windowManagerRuns() ? 0 : m_window->titlebarHeight();
        m_window->setFrameTopLeftPoint({ area.minX(), area.maxY() + unframed });
        Rect shown = m_window->frame();
        // The space kept for a title bar that is not drawn is left out, so the cascade offset is
        // worked out on the visible part only.
        shown.size.height -= unframed;
        m_window->setFrameOrigin(m_window->frame().origin + m_window->cascadeOffsetFromProgramWindows(shown, area));
    }
    m_window->makeKeyAndOrderFront();
}

GalleryWindow::~GalleryWindow()
{
    // Closing on destruction removes the window together with the gallery that owns it.
    if (m_window)
        m_window->close();
}

// The names include views registered with Sheet::name that were never placed.
std::shared_ptr<View> GalleryWindow::widget(const std::string& name) const
{
    auto found = m_sheet->widgets().find(name);
    return found == m_sheet->widgets().end() ? nullptr : found->second;
}

std::optional<Data> GalleryWindow::screenshotPNG(double scale)
{
    const double previous = m_window->backingScaleFactor();
    // The previous scale is restored before the null check, so a failed render also leaves the
    // window at its own scale.
    m_window->setBackingScaleFactor(scale);
    auto picture = m_window->renderContent();
    m_window->setBackingScaleFactor(previous);
    if (!picture)
        return std::nullopt;
    return picture->representationUsingType(BitmapImageFileType::png);
}

bool GalleryWindow::writeScreenshot(const std::string& path, double scale)
{
    auto png = screenshotPNG(scale);
    if (!png)
        return false;
    // trunc replaces any existing file. The result is false when the file could not be opened or
    // the write failed.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    return bool(file.write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size())));
}

} // namespace WidgetGallery
