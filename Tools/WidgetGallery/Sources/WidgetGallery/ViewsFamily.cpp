// The views family: focus containers, status views, navigation, the radar chart, split and centring
// scroll views, the thumbnail strip, the timeline scrubber and the selection view. Each that a person can
// use reports it: the scrubber where a scrub ends; the selection a click on it, Space on its strip, and
// where Left and Right moved it along the strip; the navigation its choice; the split view where a drag
// or an arrow key left its divider; the thumbnail strip where it came to rest.
#include "WidgetGallery/Families.hpp"

#include "VURIV/Controls/ThumbnailSelector/ThumbnailSelectorView.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"
#include "VURIV/Views/CenteringScrollView.hpp"
#include "VURIV/Views/ConnectionStatusView.hpp"
#include "VURIV/Views/ControlStateView.hpp"
#include "VURIV/Views/FocusableContainerView.hpp"
#include "VURIV/Views/MUVSplitView.hpp"
#include "VURIV/Views/Navigation/NavigationView.hpp"
#include "VURIV/Views/Navigation/NavigationViewButton.hpp"
#include "VURIV/Views/RadarChart/RadarChartView.hpp"
#include "VURIV/Views/TimelineSelectionView.hpp"

#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include "Platform/AppKit/ClipView.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>

using namespace platform;
using namespace VURIV;

namespace WidgetGallery {

namespace {

    std::shared_ptr<QRVKUI::LayerView> patch(const Rect& frame, const Color& color)
    {
        auto view = std::make_shared<QRVKUI::LayerView>(frame);
        view->setBackgroundColor(color);
        return view;
    }

    std::string rounded(double value)
    {
        std::ostringstream text;
        text << std::round(value * 100) / 100;
        return text.str();
    }

    std::string span(const Rect& frame)
    {
        return "selection " + rounded(frame.minX()) + "-" + rounded(frame.maxX());
    }

    // The gallery's owner of a selection marker, which takes no input itself: a click on the strip tells
    // whether it fell on the selection; with the keyboard, Space tells what a click on the selection
    // does and Left and Right move the selection along the strip by `step` points, within it.
    class SelectionStrip : public QRVKUI::LayerView {
    public:
        SelectionStrip(const Rect& frame, ActionLog& log)
            : LayerView(frame)
            , m_log(log)
        {
        }
        static constexpr double step = 10;
        std::shared_ptr<TimelineSelectionView> selection;

        bool acceptsKeyboardFocus() const override { return true; }
        void mouseDown(const platform::Event& event) override
        {
            const Point at = convertPointFromView(event.locationInWindow(), nullptr);
            const Rect marked = selection ? selection->frame() : Rect();
            m_log.note(marked.minX() <= at.x && at.x < marked.maxX() ? span(marked) : std::string("selection none"));
        }
        void keyDown(const platform::Event& event) override
        {
            const int direction = event.keyCode() == keyCode::leftArrow ? -1
                : event.keyCode() == keyCode::rightArrow                ? 1
                                                                        : 0;
            if (!selection || event.isShortcutChord()) {
                LayerView::keyDown(event);
                return;
            }
            if (event.charactersIgnoringModifiers() == " ") {
                m_log.note(span(selection->frame()));
                return;
            }
            if (direction == 0) {
                LayerView::keyDown(event);
                return;
            }
            // At an end the key is still the strip's, and nothing moved to report.
            const Rect marked = selection->frame();
            const double x = std::clamp(marked.minX() + direction * step, 0.0, bounds().width() - marked.width());
            if (x == marked.minX())
                return;
            selection->setOriginRef(Point { x, marked.minY() });
            m_log.note(span(selection->frame()));
        }

    private:
        ActionLog& m_log;
    };

    // A split view that reports where its divider ended up once a drag of it ends, or a key moved it.
    class ReportingSplitView : public MUVSplitView {
    public:
        ReportingSplitView(ActionLog& log)
            : MUVSplitView(true)
            , m_log(log)
        {
        }
        void mouseDown(const platform::Event& event) override
        {
            m_before = positionOfDivider(0);
            MUVSplitView::mouseDown(event);
        }
        void mouseUp(const platform::Event& event) override
        {
            MUVSplitView::mouseUp(event);
            reportIfMoved();
        }
        void keyDown(const platform::Event& event) override
        {
            m_before = positionOfDivider(0);
            MUVSplitView::keyDown(event);
            reportIfMoved();
        }

    private:
        void reportIfMoved()
        {
            if (positionOfDivider(0) != m_before)
                m_log.note("split " + rounded(positionOfDivider(0)));
        }

        ActionLog& m_log;
        double m_before = 0;
    };

    // The thumbnail strip's clip view: reports where the strip came to rest once it has stopped
    // moving for a moment, rather than at every step of a wheel or a scroller drag.
    class ReportingClipView : public ClipView {
    public:
        explicit ReportingClipView(ActionLog& log)
            : m_log(log)
        {
        }
        void scrollToPoint(Point point) override
        {
            const Point before = bounds().origin;
            ClipView::scrollToPoint(point);
            if (bounds().origin == before)
                return;
            const auto moves = ++m_moves;
            auto weak = std::weak_ptr(std::static_pointer_cast<ReportingClipView>(shared_from_this()));
            DispatchQueue::main()->asyncAfter(DispatchTime::now() + restSeconds, [weak, moves] {
                auto self = weak.lock();
                if (self && self->m_moves == moves)
                    self->m_log.note("thumbnails scrolled to " + rounded(self->bounds().origin.x));
            });
        }
        static constexpr double restSeconds = 0.3;

    private:
        ActionLog& m_log;
        std::uint64_t m_moves = 0;
    };

} // namespace

void buildViews(Sheet& sheet)
{
    sheet.newRow("Focus and state");
    sheet.add("focusNone", std::make_shared<FocusableContainerView>(Rect(0, 0, 80, 50)), "unfocused");
    sheet.add("focused", std::make_shared<FocusableContainerView>(Rect(0, 0, 80, 50)), "focused")->setFocused(true);
    auto filled = sheet.add("focusedFilled", std::make_shared<FocusableContainerView>(Rect(0, 0, 80, 50)), "filled");
    filled->setDrawsBackground(true);
    filled->setFocused(true);
    sheet.add("connection", std::make_shared<ConnectionStatusView>(Rect(0, 0, 90, 24)), "connection badge");
    sheet.add("stateOff", std::make_shared<ControlStateView>(Rect(0, 0, 40, 24)), "state off");
    sheet.add("stateOn", std::make_shared<ControlStateView>(Rect(0, 0, 40, 24)), "state on")
        ->backgroundLayer()
        ->setState(ControlStateValue::on);

    sheet.newRow("Timeline");
    auto scrubber = sheet.add("scrubber", std::make_shared<TimelineScrubberView>(Rect(0, 0, 384, 30)), "scrubber");
    scrubber->setDuration(120);
    scrubber->setEvents({ { std::string("Intro"), 0, 20, Color::sRGB(0.8, 0.4, 0.1) },
        { std::string("Verse"), 30, 40, Color::sRGB(0.2, 0.6, 0.9) } });
    scrubber->setLoopStart(40);
    scrubber->setLoopEnd(70);
    scrubber->update(55);
    scrubber->setEventHandler([&log = sheet.log()](const TimelineScrubberView::Event& event) {
        if (event.kind == TimelineScrubberView::Event::Kind::completed)
            log.note("scrubber " + rounded(event.time));
    });
    auto strip
        = sheet.add("selectionStrip", std::make_shared<SelectionStrip>(Rect(0, 0, 200, 40), sheet.log()), "selection");
    strip->setBackgroundColor(Color::sRGB(0.2, 0.2, 0.2));
    strip->selection = std::make_shared<TimelineSelectionView>();
    strip->addSubview(strip->selection);
    strip->selection->setOriginRef(Point { 40, 5 });
    strip->selection->setFrameSize({ 80, 30 });
    sheet.name("selection", strip->selection);

    sheet.newRow("Thumbnails (the scroller shows only while the strip scrolls)");
    auto thumbnails = sheet.add("thumbnails", ThumbnailSelectorView::make({ 0, 0, 300, 72 }), "thumbnail strip");
    std::vector<std::shared_ptr<ThumbnailSelectorButton>> buttons;
    const Color colors[] = { Color::sRGB(0.9, 0.5, 0.1), Color::sRGB(0.5, 0.8, 0.2), Color::sRGB(0.2, 0.6, 1),
        Color::sRGB(0.8, 0.3, 0.7), Color::sRGB(0.9, 0.9, 0.3), Color::sRGB(0.3, 0.9, 0.8), Color::sRGB(0.9, 0.2, 0.2),
        Color::sRGB(0.6, 0.6, 0.9) };
    int n = 0;
    for (const auto& c : colors)
        buttons.push_back(std::make_shared<ThumbnailSelectorButton>(
            "thumbnail" + std::to_string(n++), QRVKUtils::imageWithColor(c, { 48, 48 })));
    thumbnails->load(buttons);
    if (auto scroll = thumbnails->scrollView())
        scroll->setContentView(std::make_shared<ReportingClipView>(sheet.log()));
    thumbnails->setEventHandler(
        [&log = sheet.log()](const ThumbnailSelectorView::Event& event) { log.note("thumbnails " + event.selected); });
    auto loading = sheet.add("thumbnailsLoading", ThumbnailSelectorView::make({ 0, 0, 200, 40 }), "loading");
    loading->reset();

    sheet.newRow("Navigation, chart, split and centring");
    auto navigation = sheet.add("navigation", NavigationView::make(Rect(0, 0, 200, 150)), "navigation");
    for (const auto* title : { "Library", "Tags", "Recent" })
        navigation->addButton(std::make_shared<NavigationViewButton>(title));
    navigation->addSeparator(2);
    navigation->relayout();
    navigation->select(1);
    navigation->setEventHandler([&log = sheet.log()](const std::shared_ptr<NavigationViewButton>& button) {
        log.note("navigation " + (button ? button->title() : std::string("none")));
    });
    auto radar = sheet.add("radar", std::make_shared<RadarChartView>(Rect(0, 0, 160, 160)), "radar chart");
    for (auto [name, value] : { std::pair { "Energy", 0.8 }, std::pair { "Warmth", 0.5 }, std::pair { "Space", 0.3 },
             std::pair { "Punch", 0.9 }, std::pair { "Air", 0.4 } })
        radar->addPoint(name, value);
    auto split = std::make_shared<ReportingSplitView>(sheet.log());
    split->setFrame({ 0, 0, 110, 80 });
    sheet.add("split", split, "split view");
    split->addArrangedSubview(patch(Rect(0, 0, 50, 80), Color::sRGB(0.2, 0.2, 0.3)));
    split->addArrangedSubview(patch(Rect(51, 0, 59, 80), Color::sRGB(0.3, 0.2, 0.2)));
    split->adjustSubviews();
    auto centring = sheet.add("centring", CenteringScrollView::make(Rect(0, 0, 110, 100)), "centring scroll view");
    centring->setBackgroundColor(Color::sRGB(0.1, 0.1, 0.1));
    centring->setDocumentView(patch(Rect(0, 0, 50, 40), Color::sRGB(0.8, 0.1, 0.1)));
    centring->relayout();
}

} // namespace WidgetGallery
