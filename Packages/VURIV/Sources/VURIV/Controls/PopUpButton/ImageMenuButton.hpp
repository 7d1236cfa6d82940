#pragma once

#include "VURIV/Controls/PopUpButton/PopUpMenuButton.hpp"

namespace VURIV {

// A pop-up menu button that shows only its image, filling the whole button, with neither text nor
// chevron (their layers stay owned but are not shown). Main thread only.
class ImageMenuButton : public PopUpMenuButton {
public:
    ImageMenuButton();
    explicit ImageMenuButton(const platform::Rect& frame);
    explicit ImageMenuButton(MUVUtils::ButtonImageState imageState);
    explicit ImageMenuButton(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ImageMenuButton"; }

    // The image takes the new size, then the button lays itself out.
    void setFrameSize(const platform::Size& size) override;

private:
    void hideTextAndIndicator();
};

} // namespace VURIV
