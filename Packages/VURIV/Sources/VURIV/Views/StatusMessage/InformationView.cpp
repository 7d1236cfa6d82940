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
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/StringDrawing.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>
#include <vector>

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
        return platform::characterStartAtOrBefore(text, end - 1);
    }

    // The end of the UTF-8 character that starts at `at`.
    std::size_t nextCharacter(const std::string& text, std::size_t at)
    {
        return platform::characterEndAfter(text, at);
    }

    // A message is a few lines at most; past them it is cut short with an ellipsis.
    constexpr std::size_t mostLines = 8;

    // The message in the lines that fit `width`, broken at the last space that fits (a word longer
    // than a line between characters), the last cut short with an ellipsis where there are more than
    // `mostLines`. The field centres one block of lines, so the breaks are put in the text.
    std::string wrapped(const std::string& text, const TextAttributes& attributes, double width, bool& whole)
    {
        auto fits = [&](std::size_t from, std::size_t to) {
            return sizeWithAttributes(text.substr(from, to - from), attributes).width <= width;
        };
        std::vector<std::string> lines;
        std::size_t at = 0;
        const auto skipSpaces = [&] {
            while (at < text.size() && text[at] == ' ')
                ++at;
        };
        for (skipSpaces(); at < text.size() && lines.size() < mostLines; skipSpaces()) {
            std::size_t end = text.size();
            if (!fits(at, end)) {
                end = std::string::npos;
                for (auto space = text.find(' ', at); space != std::string::npos; space = text.find(' ', space + 1)) {
                    if (!fits(at, space))
                        break;
                    end = space;
                }
                if (end == std::string::npos) {
                    end = nextCharacter(text, at);
                    while (end < text.size() && fits(at, nextCharacter(text, end)))
                        end = nextCharacter(text, end);
                }
            }
            lines.push_back(text.substr(at, end - at));
            at = end;
        }
        whole = at >= text.size();
        if (!whole) {
            auto& last = lines.back();
            while (!last.empty() && sizeWithAttributes(last + "…", attributes).width > width)
                last.erase(previousCharacter(last, last.size()));
            last += "…";
        }
        std::string joined;
        for (const auto& line : lines)
            joined += (joined.empty() ? "" : "\n") + line;
        return joined;
    }

    // Space round the text and the bubble's least height, as the interface file lays them out.
    constexpr double textMargin = 6;
    constexpr double textRightMargin = 8;
    constexpr double leastHeight = 44;

} // namespace

void InformationView::setLargestWidth(double width)
{
    if (!m_textField)
        return;
    auto root = view();
    const double wanted = std::max(m_textField->frame().minX() + 40 + textRightMargin, std::min(m_widest, width));
    if (wanted == root->frame().width())
        return;
    root->setFrameSize({ wanted, root->frame().height() });
    auto field = m_textField->frame();
    field.size.width = wanted - field.minX() - textRightMargin;
    m_textField->setFrame(field);
    setString(m_string);
}

void InformationView::setString(std::string string)
{
    m_string = std::move(string);
    if (!m_textField)
        return;
    m_textField->setFont(m_font);
    // A message longer than the field takes more lines, and the bubble grows to hold them, rather
    // than running out of it. Two points spare for the glyphs' rounding when drawn.
    const double width = m_textField->cell()->titleRectForBounds(m_textField->bounds()).width() - 2;
    bool whole = true;
    const std::string shown = wrapped(m_string, m_textField->cell()->titleAttributes(), width, whole);
    m_textField->setStringValue(shown);
    auto root = view();
    const double height = std::max(leastHeight, m_textField->cell()->cellSize().height + 2 * textMargin);
    const double grown = height - root->frame().height();
    if (grown != 0) {
        // The top edge stays where it is: a message slid in flush with the top stays there.
        auto frame = root->frame();
        if (root->superview() && !root->superview()->isFlipped())
            frame.origin.y -= grown;
        frame.size.height = height;
        root->setFrame(frame);
        auto field = m_textField->frame();
        m_textField->setFrame({ field.minX(), textMargin, field.width(), height - 2 * textMargin });
        if (m_imageView) {
            auto icon = m_imageView->frame();
            m_imageView->setFrameOrigin({ icon.minX(), (height - icon.height()) / 2 });
        }
        if (m_closeButton)
            m_closeButton->setFrameOrigin({ 3, height - 16 - 3 });
    }
    // A message cut short is whole in the tooltip.
    m_textField->setToolTip(whole ? std::string() : m_string);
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
    m_widest = root->frame().width();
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
        auto container = onView;
        if (!container) {
            auto window = onWindow ? onWindow : Application::shared()->mainWindow();
            container = window ? window->contentView() : nullptr;
        }
        // No wider than what it is shown over, with a little of it showing either side.
        if (container && !controller->view()->superview())
            controller->setLargestWidth(container->bounds().width() - 16);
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
