/*
 * Keeps the splash's title, version and icon in fields and copies them into outlets that setOutlet
 * connects by name from the loaded interface file. Each setter writes through at once when its
 * outlet exists. updateUI copies title and version into their outlets and applies the skin
 * colours; it runs on load and on each appearance. The icon is not part of updateUI, so it reaches
 * the image view only when set after the view loaded. Status and progress are not stored and show
 * only while their outlets exist.
 */
#include "VURIV/Windows/SplashWindow/SplashViewController.hpp"

#include "VURIV/WidgetBundle.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Action.hpp"

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;

SplashViewController::SplashViewController()
    : ViewController("SplashViewController", widgetBundle())
    , m_applicationIcon(QRVKUtils::applicationImage())
{
}

// The base is built by its default constructor, and the coder is not read; only the icon default
// is set here.
SplashViewController::SplashViewController(const Coder&)
    : m_applicationIcon(QRVKUtils::applicationImage())
{
}

SplashViewController::~SplashViewController()
{
    // The debug line marks the controller's destruction with its class name.
    QRVKUtils::Log::debug("* { " + className() + " }");
}

void SplashViewController::setApplicationIcon(std::shared_ptr<Image> icon)
{
    m_applicationIcon = std::move(icon);
    // Before loading this outlet is null, and updateUI does not copy the icon, so an early icon
    // stays only in the field.
    if (m_applicationImageView)
        m_applicationImageView->setImage(m_applicationIcon);
}

void SplashViewController::setApplicationTitle(std::string title)
{
    m_applicationTitle = std::move(title);
    if (m_titleTextField)
        m_titleTextField->setStringValue(m_applicationTitle);
}

void SplashViewController::setApplicationVersion(std::string version)
{
    m_applicationVersion = std::move(version);
    if (m_versionTextField)
        m_versionTextField->setStringValue(m_applicationVersion);
}

void SplashViewController::showStatus(const std::string& string)
{
    if (m_statusTextField)
        m_statusTextField->setStringValue(string);
}

void SplashViewController::showProgress(double value)
{
    if (m_progressIndicator)
        m_progressIndicator->setProgress(value);
}

// Every outlet is checked because the interface file may leave any of them unconnected. Running
// again on each appearance reapplies the current skin colours. The progress track is the primary
// colour darkened by 0.6 under the helper's own rules.
void SplashViewController::updateUI()
{
    if (m_titleTextField) {
        m_titleTextField->setStringValue(m_applicationTitle);
        m_titleTextField->setTextColor(MUVColor::textColor());
    }
    if (m_versionTextField) {
        m_versionTextField->setStringValue(m_applicationVersion);
        m_versionTextField->setTextColor(MUVColor::secondaryLabelColor());
    }
    if (m_progressIndicator) {
        m_progressIndicator->setProgressColor(MUVColor::primaryColor());
        m_progressIndicator->setTrackColor(QRVKUtils::darker(MUVColor::primaryColor(), 0.6));
    }
    if (m_statusTextField)
        m_statusTextField->setTextColor(MUVColor::secondaryColor());
}

void SplashViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setWantsLayer(true);
    updateUI();
}

void SplashViewController::viewDidAppear()
{
    ViewController::viewDidAppear();
    updateUI();
}

bool SplashViewController::setOutlet(const std::string& name, const OutletValue& value)
{
    // Built on the first call and shared by every instance afterwards. Names it does not hold fall
    // through to the base, so false comes back only when neither the table nor the base takes the
    // name.
    static const OutletTable<SplashViewController> outlets {
        { "splashImageView", &SplashViewController::m_splashImageView },
        { "applicationImageView", &SplashViewController::m_applicationImageView },
        { "titleTextField", &SplashViewController::m_titleTextField },
        { "versionTextField", &SplashViewController::m_versionTextField },
        { "statusTextField", &SplashViewController::m_statusTextField },
        { "progressIndicator", &SplashViewController::m_progressIndicator },
    };
    return outlets.set(*this, name, value) || ViewController::setOutlet(name, value);
}

} // namespace VURIV
