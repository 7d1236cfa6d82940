#pragma once

#include "Platform/AppKit/ImageView.hpp"

namespace MUVIcon {

// Shows one splash picture, picked at random when the view is made, stretched to its bounds.
// Reading `image` gives a new pick each time, never the one shown; assigning an image is ignored.
class RotatingSplashImageView : public platform::ImageView {
public:
    explicit RotatingSplashImageView(const platform::Rect& frame);
    explicit RotatingSplashImageView(const platform::Coder& coder);

    std::string className() const override { return "MUVIcon.RotatingSplashImageView"; }

    std::shared_ptr<platform::Image> image() const override;
    void setImage(std::shared_ptr<platform::Image>) override { }

private:
    void setUp();
};

} // namespace MUVIcon
