/*
 * Implements the image viewer and the info popover's outlet wiring. An image set directly goes to
 * the image view once that exists. A URL starts a background load whose callback holds the
 * controller only weakly and drops pictures for a URL that is no longer current. display then
 * stores the image, caps its width at maximumWidth and sizes the content. viewDidLoad and
 * viewDidAppear reapply an image stored before the view or popover existed.
 */
#include "VURIV/Views/Popover/ImageViewerController.hpp"

#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/Popover/DarkPopover.hpp"
#include "VURIV/WidgetBundle.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Image.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <cmath>

namespace VURIV {

using namespace platform;

ImageViewerController::ImageViewerController()
    : PopoverViewController("ImageViewerController", widgetBundle())
{
}

ImageViewerController::ImageViewerController(std::string nibName, std::shared_ptr<Bundle> bundle)
    : PopoverViewController(std::move(nibName), std::move(bundle))
{
}

ImageViewerController::ImageViewerController(const Coder& coder)
    : PopoverViewController(coder)
{
}

void ImageViewerController::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    // Before the view loads, the outlet is null; viewDidLoad hands over the stored image then.
    if (m_image && m_imageView)
        m_imageView->setImage(m_image);
}

void ImageViewerController::setUrl(std::optional<Url> url)
{
    // Compared before the move, so setting the current URL again starts no second load.
    const bool changed = url != m_url;
    m_url = std::move(url);
    if (!m_url || !changed)
        return;
    // shared_from_this needs the controller to be owned by a shared_ptr. The weak capture keeps a
    // released controller from being held alive by a pending load.
    std::weak_ptr<ImageViewerController> weakSelf = std::static_pointer_cast<ImageViewerController>(shared_from_this());
    QRVKUtils::contentsOf(*m_url, QoSClass::default_, [weakSelf, url = *m_url](std::shared_ptr<Image> image) {
        auto self = weakSelf.lock();
        if (!self || !image)
            return;
        // Loads take their own time (a web picture up to a minute): one for a URL replaced since
        // must not cover the picture of the current one.
        if (self->m_url != url) {
            QRVKUtils::Log::debug("not shown: the picture of", url.absoluteString(), "arrived after the URL changed");
            return;
        }
        self->display(image);
    });
}

void ImageViewerController::display(const std::shared_ptr<Image>& image)
{
    setImage(image);
    Size size = image->size();
    if (size.width > maximumWidth) {
        // A 1600 × 900 image becomes 800 × 450; a 1000 × 333 one becomes 800 × trunc(266.4) = 800
        // × 266.
        size = { maximumWidth, std::trunc(size.height * maximumWidth / size.width) };
        // The stored image is the same object, so later reads of its size, as in viewDidAppear,
        // give the scaled size.
        image->setSize(size);
    }
    setContentSize(size);
}

void ImageViewerController::viewDidLoad()
{
    PopoverViewController::viewDidLoad();
    // Set on each view load, so it overrides any behaviour chosen before the view existed.
    setBehavior(PopoverBehavior::transient);
    if (m_imageView)
        m_imageView->setImage(m_image);
}

void ImageViewerController::viewDidAppear()
{
    PopoverViewController::viewDidAppear();
    // An image set while no popover existed only sized the view; this resizes the shown popover to
    // it.
    if (m_image)
        setContentSize(m_image->size());
}

bool ImageViewerController::setOutlet(const std::string& name, const OutletValue& value)
{
    // The table is built once; names it does not know fall through to the base class.
    static const OutletTable<ImageViewerController> outlets { { "imageView", &ImageViewerController::m_imageView } };
    return outlets.set(*this, name, value) || PopoverViewController::setOutlet(name, value);
}

InfoPopoverDisplay::InfoPopoverDisplay(std::string nibName, std::shared_ptr<Bundle> bundle)
    : PopoverViewController(std::move(nibName), std::move(bundle))
{
}

InfoPopoverDisplay::InfoPopoverDisplay(const Coder& coder)
    : PopoverViewController(coder)
{
}

bool InfoPopoverDisplay::setOutlet(const std::string& name, const OutletValue& value)
{
    static const OutletTable<InfoPopoverDisplay> outlets { { "textField", &InfoPopoverDisplay::m_textField } };
    return outlets.set(*this, name, value) || PopoverViewController::setOutlet(name, value);
}

} // namespace VURIV
