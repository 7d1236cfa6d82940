#include "WidgetGallery/Gallery.hpp"

#include "VURIV/Windows/DarkWindowController.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/PopUpButton.hpp"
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

    constexpr double margin = 16;
    constexpr double gap = 18;
    constexpr double captionHeight = 14;

    // The window's content: laid out from the top.
    class FlippedContent : public View {
    public:
        using View::View;
        bool isFlipped() const override { return true; }
    };

    // The value a control reported, as a person would read it.
    std::string valueText(const Control& control)
    {
        if (auto* popUp = dynamic_cast<const PopUpButton*>(&control))
            return popUp->titleOfSelectedItem();
        if (auto* segments = dynamic_cast<const SegmentedControl*>(&control))
            return std::to_string(segments->selectedSegment());
        if (dynamic_cast<const Button*>(&control))
            return std::to_string(control.state().rawValue);
        if (dynamic_cast<const TextField*>(&control))
            return control.stringValue();
        std::ostringstream text;
        text << std::round(control.doubleValue() * 100) / 100;
        return text.str();
    }

    // The target of every recorded control: notes the control's name and value.
    class Recorder : public Responder {
    public:
        explicit Recorder(ActionLog& log)
            : m_log(log)
        {
        }
        void name(const Control* control, std::string name) { m_names[control] = std::move(name); }

        bool respondsToAction(const std::string& selector) const override
        {
            return selector == "galleryAction:" || Responder::respondsToAction(selector);
        }
        bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override
        {
            if (selector != "galleryAction:")
                return Responder::performAction(selector, sender);
            auto control = senderAs<Control>(sender);
            if (!control)
                return true;
            auto found = m_names.find(control.get());
            m_log.note((found == m_names.end() ? control->className() : found->second) + " " + valueText(*control));
            return true;
        }

    private:
        ActionLog& m_log;
        std::map<const Control*, std::string> m_names;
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

void ActionLog::note(std::string line)
{
    m_lines.push_back(std::move(line));
    if (m_observer)
        m_observer(m_lines.back());
}

bool ActionLog::contains(const std::string& line) const
{
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
}

Sheet::Sheet(std::shared_ptr<View> content, ActionLog& log)
    : m_content(std::move(content))
    , m_log(log)
    , m_recorder(std::make_shared<Recorder>(log))
    , m_x(margin)
    , m_y(margin)
{
}

void Sheet::newRow(const std::string& heading)
{
    if (m_rowHeight > 0) {
        m_y += m_rowHeight + gap;
        m_rowHeight = 0;
    }
    m_x = margin;
    if (heading.empty())
        return;
    auto label = TextField::labelWithString(heading);
    label->setFont(Font::boldSystemFontOfSize(12));
    label->setTextColor(Color::sRGB(0.9, 0.9, 0.9));
    label->sizeToFit();
    label->setFrameOrigin({ margin, m_y });
    m_content->addSubview(label);
    m_y += label->frame().height() + 4;
}

void Sheet::place(const std::string& name, const std::shared_ptr<View>& view, const std::string& caption)
{
    const Size size = view->frame().size;
    const double width = m_content->frame().width();
    if (m_x > margin && m_x + size.width > width - margin) {
        m_y += m_rowHeight + gap;
        m_rowHeight = 0;
        m_x = margin;
    }
    double top = m_y;
    if (!caption.empty()) {
        auto label = TextField::labelWithString(caption);
        label->setFont(Font::systemFontOfSize(10));
        label->setTextColor(Color::sRGB(0.62, 0.62, 0.62));
        label->sizeToFit();
        label->setFrameOrigin({ m_x, m_y });
        m_content->addSubview(label);
        top += captionHeight + 2;
    }
    view->setFrameOrigin({ m_x, top });
    m_content->addSubview(view);
    m_widgets[name] = view;
    m_rowHeight = std::max(m_rowHeight, top - m_y + size.height);
    // The caption keeps its room too, so that a long caption over a small widget stays readable.
    double captionWidth = 0;
    if (!caption.empty())
        captionWidth = m_content->subviews().size() >= 2
            ? m_content->subviews()[m_content->subviews().size() - 2]->frame().width()
            : 0;
    m_x += std::max(size.width, captionWidth) + gap;
}

void Sheet::record(const std::string& name, const std::shared_ptr<Control>& control)
{
    static_cast<Recorder&>(*m_recorder).name(control.get(), name);
    control->setTarget(m_recorder);
    control->setAction("galleryAction:");
}

void Sheet::onAction(const std::shared_ptr<Control>& control, std::function<void()> action)
{
    auto target = std::make_shared<ClosureTarget>(std::move(action));
    keep(target);
    control->setTarget(target);
    control->setAction("perform:");
}

const Family* familyNamed(const std::string& name)
{
    for (const auto& family : families())
        if (family.name == name)
            return &family;
    return nullptr;
}

std::unique_ptr<GalleryWindow> GalleryWindow::make(const Family& family)
{
    std::unique_ptr<GalleryWindow> gallery(new GalleryWindow);
    const Rect frame(80, 80, family.size.width, family.size.height);
    gallery->m_window = Window::make(frame, { StyleMask::titled | StyleMask::closable });
    gallery->m_window->setTitle("Widget gallery: " + family.title);
    // Dark as the widget library's own windows are.
    gallery->m_window->setAppearance(QRVKUtils::darkAppearance());
    gallery->m_window->setBackgroundColor(VURIV::DarkWindowController::darkModeGray());
    auto content = std::make_shared<FlippedContent>(Rect(0, 0, family.size.width, family.size.height));
    gallery->m_window->setContentView(content);
    gallery->m_sheet = std::make_unique<Sheet>(content, gallery->m_log);
    family.build(*gallery->m_sheet);
    content->layoutSubtreeIfNeeded();
    if (const auto& first = gallery->m_sheet->firstResponder())
        gallery->m_window->makeFirstResponder(first);
    return gallery;
}

GalleryWindow::~GalleryWindow()
{
    if (m_window)
        m_window->close();
}

std::shared_ptr<View> GalleryWindow::widget(const std::string& name) const
{
    auto found = m_sheet->widgets().find(name);
    return found == m_sheet->widgets().end() ? nullptr : found->second;
}

std::optional<Data> GalleryWindow::screenshotPNG(double scale)
{
    const double previous = m_window->backingScaleFactor();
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
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    return bool(file.write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size())));
}

} // namespace WidgetGallery
