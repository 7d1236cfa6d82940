#pragma once

#include "VURIV/Controls/Progress/CircularProgressControl.hpp"

#include "MUVIcon/RotatingSplashImageView.hpp"

#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/ViewController.hpp"

#include <memory>
#include <string>

namespace VURIV {

// The splash's content: a random splash picture, the application's icon, title and version, a
// status line and a ring progress. Loaded from the library's "SplashViewController" interface
// file. Main thread only.
class SplashViewController : public platform::ViewController {
public:
    SplashViewController();
    explicit SplashViewController(const platform::Coder& coder);
    ~SplashViewController() override;

    std::string className() const override { return "VURIV.SplashViewController"; }

    const std::shared_ptr<MUVIcon::RotatingSplashImageView>& splashImageView() const { return m_splashImageView; }
    const std::shared_ptr<platform::ImageView>& applicationImageView() const { return m_applicationImageView; }
    const std::shared_ptr<platform::TextField>& titleTextField() const { return m_titleTextField; }
    const std::shared_ptr<platform::TextField>& versionTextField() const { return m_versionTextField; }
    const std::shared_ptr<platform::TextField>& statusTextField() const { return m_statusTextField; }
    const std::shared_ptr<CircularProgressControl>& progressIndicator() const { return m_progressIndicator; }

    // The application's icon until set; reaches the image view only when set after the view loaded.
    const std::shared_ptr<platform::Image>& applicationIcon() const { return m_applicationIcon; }
    void setApplicationIcon(std::shared_ptr<platform::Image> icon);
    const std::string& applicationTitle() const { return m_applicationTitle; }
    void setApplicationTitle(std::string title);
    const std::string& applicationVersion() const { return m_applicationVersion; }
    void setApplicationVersion(std::string version);

    void showStatus(const std::string& string);
    // By the progress control's own rules for its value.
    void showProgress(double value);

    void viewDidLoad() override;
    void viewDidAppear() override;
    bool setOutlet(const std::string& name, const OutletValue& value) override;

private:
    void updateUI();

    std::shared_ptr<MUVIcon::RotatingSplashImageView> m_splashImageView;
    std::shared_ptr<platform::ImageView> m_applicationImageView;
    std::shared_ptr<platform::TextField> m_titleTextField;
    std::shared_ptr<platform::TextField> m_versionTextField;
    std::shared_ptr<platform::TextField> m_statusTextField;
    std::shared_ptr<CircularProgressControl> m_progressIndicator;
    std::shared_ptr<platform::Image> m_applicationIcon;
    std::string m_applicationTitle;
    std::string m_applicationVersion;
};

} // namespace VURIV
