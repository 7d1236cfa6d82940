#pragma once

#include "VURIV/Views/Popover/PopoverViewController.hpp"

#include "Platform/Foundation/Url.hpp"

#include <memory>
#include <optional>

namespace platform {
class Image;
class ImageView;
class TextField;
} // namespace platform

namespace VURIV {

// Shows one image in a transient popover of the image's size. The image comes directly or from a
// URL loaded in the background; one wider than 800 points is scaled down to 800 wide (the height
// follows, a tall narrow image keeps its height). Main thread only.
class ImageViewerController : public PopoverViewController {
public:
    static constexpr double maximumWidth = 800;

    // The library's "ImageViewerController" interface file.
    ImageViewerController();
    ImageViewerController(std::string nibName, std::shared_ptr<platform::Bundle> bundle);
    explicit ImageViewerController(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ImageViewerController"; }

    const std::shared_ptr<platform::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    // Shows a new image in the image view; none leaves the view as it was. Nothing is resized.
    void setImage(std::shared_ptr<platform::Image> image);
    const std::optional<platform::Url>& url() const { return m_url; }
    // A new URL starts a background load: a file read on a global queue, an http or https picture
    // fetched through the network. The same URL again, or none, does nothing more. A load that
    // fails leaves the picture as it is and reports nothing; a picture that arrives after the URL
    // changed is not shown.
    void setUrl(std::optional<platform::Url> url);

    void viewDidLoad() override;
    void viewDidAppear() override;
    bool setOutlet(const std::string& name, const OutletValue& value) override;

private:
    void display(const std::shared_ptr<platform::Image>& image);

    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<platform::Image> m_image;
    std::optional<platform::Url> m_url;
};

// A popover content controller with a text field outlet and a text, for an interface file the caller
// names. It copies nothing by itself.
class InfoPopoverDisplay : public PopoverViewController {
public:
    InfoPopoverDisplay(std::string nibName, std::shared_ptr<platform::Bundle> bundle);
    explicit InfoPopoverDisplay(const platform::Coder& coder);

    std::string className() const override { return "VURIV.InfoPopoverDisplay"; }

    const std::shared_ptr<platform::TextField>& textField() const { return m_textField; }
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }

    bool setOutlet(const std::string& name, const OutletValue& value) override;

private:
    std::shared_ptr<platform::TextField> m_textField;
    std::string m_text;
};

} // namespace VURIV
