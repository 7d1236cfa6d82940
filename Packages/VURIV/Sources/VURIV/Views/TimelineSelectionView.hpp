#pragma once

#include "Platform/AppKit/View.hpp"

#include <optional>

namespace VURIV {

// A translucent, outlined rectangle that marks a selection on a timeline. The owner places it with
// `originRef` and sizes it with setFrameSize; its layer changes never animate. Main thread only.
class TimelineSelectionView : public platform::View {
public:
    TimelineSelectionView();
    explicit TimelineSelectionView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.TimelineSelectionView"; }

    // Whether the view is in a view tree.
    bool onScreen() const { return superview() != nullptr; }
    const std::optional<platform::Point>& originRef() const { return m_originRef; }
    // A point also moves the frame there; none only clears the anchor.
    void setOriginRef(std::optional<platform::Point> point);

    void setFrameSize(const platform::Size& size) override;

private:
    void initialize();

    std::optional<platform::Point> m_originRef;
};

} // namespace VURIV
