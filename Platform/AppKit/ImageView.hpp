#pragma once

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Control.hpp"

namespace platform {

// Shows one image, scaled and centred in its bounds.
class ImageView : public Control {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(const Coder& coder);

    std::string className() const override { return "ImageView"; }

    // The image asked for; a subclass may answer otherwise than what it shows.
    virtual std::shared_ptr<Image> image() const { return shownImage(); }
    virtual void setImage(std::shared_ptr<Image> image);
    ImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(ImageScaling scaling);
    bool isEditable() const { return cell()->isEditable(); }
    void setEditable(bool editable) { cell()->setEditable(editable); }

    // The rectangle the image takes in the bounds.
    Rect imageRect() const;
    void draw(const Rect& dirtyRect) override;
    // An image view is no button: it handles no click, so mouse-down and the drag that follows go on
    // to the next responder (a view that holds the image view sees them as its own).
    void mouseDown(const Event& event) override { View::mouseDown(event); }

    // What the view draws, whatever `image` answers.
    const std::shared_ptr<Image>& shownImage() const { return cell()->image(); }

protected:
    void setShownImage(std::shared_ptr<Image> image);

private:
    ImageScaling m_imageScaling = ImageScaling::scaleProportionallyDown;
};

} // namespace platform
