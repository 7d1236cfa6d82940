#include "VURIV/Views/StatusMessage/InformationView.hpp"

#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/WidgetBundle.hpp"

#include "MUVIcon/Action.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/StringDrawing.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;

InformationView::InformationView()
    : ViewController("InformationView", widgetBundle())
    , m_font(Font::boldSystemFontOfSize(12))
    , m_image(QRVKUtils::applicationImage())
{
}

InformationView::InformationView(const Coder& coder)
    : ViewController(coder, "InformationView", widgetBundle())
    , m_font(Font::boldSystemFontOfSize(12))
    , m_image(QRVKUtils::applicationImage())
{
}

InformationView::~InformationView()
{
    if (m_hideTimer)
        m_hideTimer->invalidate();
}

const std::shared_ptr<PanelButton>& InformationView::closeButton()
{
    if (!m_closeButton) {
        m_closeButton = std::make_shared<PanelButton>(PanelButton::Kind::closeActive);
        m_closeButton->setFrame({ { 0, 0 }, UIConstants::smallImageSize });
        m_closeButton->setTarget(shared_from_this());
        m_closeButton->setAction("handleCloseButton:");
    }
    return m_closeButton;
}

void InformationView::setTimeToDisplay(double seconds)
{
    m_timeToDisplay = seconds;
    if (isShown())
        startHideTimer();
}

void InformationView::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    if (m_imageView)
        m_imageView->setImage(m_image ? m_image : QRVKUtils::applicationImage());
}

namespace {

    // The start of the UTF-8 character that ends before `end`.
    std::size_t previousCharacter(const std::string& text, std::size_t end)
    {
        std::size_t at = end - 1;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80)
            --at;
        return at;
    }

    // The message as it fits `width`: one line, or two broken at the last space that fits, the second
    // cut short with an ellipsis where it is longer still. The field centres one block of lines, so
    // the break is put in the text.
    std::string twoLines(const std::string& text, const TextAttributes& attributes, double width)
    {
        auto fits = [&](const std::string& line) { return sizeWithAttributes(line, attributes).width <= width; };
        if (fits(text))
            return text;
        std::size_t lineEnd = std::string::npos;
        for (std::size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', space + 1)) {
            if (!fits(text.substr(0, space)))
                break;
            lineEnd = space;
        }
        std::string first = lineEnd == std::string::npos ? std::string() : text.substr(0, lineEnd);
        std::string second = lineEnd == std::string::npos ? text : text.substr(lineEnd + 1);
        if (!fits(second)) {
            // Shortened a character at a time: a message is a line or two, never long.
            while (!second.empty() && !fits(second + "…"))
                second.erase(previousCharacter(second, second.size()));
            second += "…";
        }
        return first.empty() ? second : first + "\n" + second;
    }

} // namespace

void InformationView::setString(std::string string)
{
    m_string = std::move(string);
    if (m_textField) {
        m_textField->setFont(m_font);
        // A message longer than the field takes a second line rather than running out of the bubble.
        // Two points spare for the glyphs' rounding when drawn.
        const double width = m_textField->cell()->titleRectForBounds(m_textField->bounds()).width() - 2;
        std::string shown = twoLines(m_string, m_textField->cell()->titleAttributes(), width);
        m_textField->setStringValue(shown);
        // A message cut short is whole in the tooltip.
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        m_textField->setToolTip(shown == m_string ? std::string() : m_string);
    }
}

bool InformationView::isShown()
{
    return isViewLoaded() && view()->superview();
}

void InformationView::close()
{
    if (m_hideTimer)
        m_hideTimer->invalidate();
    m_hideTimer = nullptr;
    if (isViewLoaded())
        view()->removeFromSuperview();
}

void InformationView::handleCloseButton(const std::shared_ptr<ActionSender>&)
{
    close();
}

void InformationView::startHideTimer()
{
    if (m_hideTimer)
        m_hideTimer->invalidate();
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<InformationView>(shared_from_this()));
    m_hideTimer = RunLoopTimer::scheduledTimer(m_timeToDisplay, false, [weakSelf](RunLoopTimer&) {
        if (auto self = weakSelf.lock())
            self->close();
    });
}

void InformationView::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (m_textField) {
        m_textField->setEditable(false);
        // The field's cell is a fresh one, so the label look is set here rather than in the file.
        m_textField->setBezeled(false);
        m_textField->setBordered(false);
        m_textField->setDrawsBackground(false);
        m_textField->setTextColor(MUVUtils::MUVColor::textColor());
    }
    auto root = view();
    root->setWantsLayer(true);
    auto& layer = *root->layer();
    layer.setBackgroundColor(MUVUtils::MUVColor::darkModeGray());
    layer.setCornerRadius(UIConstants::componentCornerRadiusRegular);
    QRVKUtils::applyShadow(layer, *QRVKUtils::basicShadow());
    setString(m_string);
    auto& button = closeButton();
    root->addSubview(button);
    button->setFrame({ 3, root->frame().height() - 16 - 3, 16, 16 });
}

void InformationView::viewDidAppear()
{
    startHideTimer();
}

bool InformationView::setOutlet(const std::string& name, const OutletValue& value)
{
    static const OutletTable<InformationView> outlets {
        { "textField", &InformationView::m_textField },
        { "imageView", &InformationView::m_imageView },
    };
    return outlets.set(*this, name, value) || ViewController::setOutlet(name, value);
}

bool InformationView::respondsToAction(const std::string& selector) const
{
    return selector == "handleCloseButton:" || ViewController::respondsToAction(selector);
}

bool InformationView::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "handleCloseButton:") {
        handleCloseButton(sender);
        return true;
    }
    return ViewController::performAction(selector, sender);
}

// MARK: StatusDialog

namespace StatusDialog {

    const std::shared_ptr<InformationView>& shared()
    {
        static const std::shared_ptr<InformationView> controller = [] {
            auto made = std::make_shared<InformationView>();
            made->loadViewIfNeeded();
            return made;
        }();
        return controller;
    }

    void showQuickInformation(const std::string& text, double timeout, std::shared_ptr<Image> icon,
        std::shared_ptr<View> onView, std::shared_ptr<Window> onWindow)
    {
        // What the user was told, for the log beside what happened.
        QRVKUtils::Log::debug("Status message:", text);
        auto& controller = shared();
        controller->setImage(std::move(icon));
        controller->setString(text);
        controller->setTimeToDisplay(timeout);
        auto view = controller->view();
        if (view->superview())
            return;
        if (onView) {
            onView->addSubview(view);
            QRVKUtils::centerInSuperview(*view);
            QRVKUtils::opacityFadeIn(*view, 0.2);
        } else {
            auto window = onWindow ? onWindow : Application::shared()->mainWindow();
            auto content = window ? window->contentView() : nullptr;
            if (!content)
                return;
            const Size c = content->frame().size;
            const Size v = view->frame().size;
            const double x = c.width * 0.5 - v.width * 0.5;
            view->setFrameOrigin({ x, c.height });
            content->addSubview(view);
            view->setFrameOrigin({ x, c.height - v.height });
            // Slides down from just above the top edge into its place, flush with the top.
            view->prepareLayersForDisplay();
            const Point to = view->layer()->position();
            auto slide = BasicAnimation::make("position");
            slide->duration = 0.2;
            slide->fromValue = Point { to.x, to.y + (content->isFlipped() ? -v.height : v.height) };
            slide->toValue = to;
            view->layer()->addAnimation(slide, "position");
        }
        // Views added here get no appearance call of their own.
        controller->viewDidAppear();
    }

    void showQuickError(const std::string& text, double timeout, std::shared_ptr<Image> icon,
        std::shared_ptr<View> onView, std::shared_ptr<Window> onWindow)
    {
        showQuickInformation(text, timeout, icon ? std::move(icon) : MUVIcon::Action::errorDown(), std::move(onView),
            std::move(onWindow));
    }

    void close()
    {
        shared()->close();
    }

} // namespace StatusDialog

} // namespace VURIV
