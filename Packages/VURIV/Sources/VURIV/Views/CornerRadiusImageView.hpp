#pragma once

#include "Platform/AppKit/ImageView.hpp"

namespace VURIV {

// An image view with a rounded layer. Interface files may set "cornerRadius". Main thread only.
class CornerRadiusImageView : public platform::ImageView {
public:
    explicit CornerRadiusImageView(const platform::Rect& frame = {});
    explicit CornerRadiusImageView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.CornerRadiusImageView"; }

    // The stored radius while twice it fits in the width, else 0 (the layer keeps the stored one).
    double cornerRadius() const;
    void setCornerRadius(double radius);

    void setFrameSize(const platform::Size& size) override;

private:
    double m_cornerRadius = 4.0;
};

} // namespace VURIV
