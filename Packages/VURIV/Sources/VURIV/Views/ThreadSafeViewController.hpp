#pragma once

#include "Platform/AppKit/ViewController.hpp"
#include "QRVKUtils/Definitions/ThreadSafe.hpp"

#include <memory>

namespace VURIV {

// A view controller whose loaded view can be read from any thread: viewDidLoad publishes it in a
// read-write-locked box, with shared ownership, so a reader on another thread keeps the view alive
// for as long as it holds it. The controller's own `view()` stays main-thread only.
class ThreadSafeViewController : public platform::ViewController {
public:
    using platform::ViewController::ViewController;

    std::string className() const override { return "VURIV.ThreadSafeViewController"; }

    // The view once loaded, else nullptr. Safe on any thread.
    std::shared_ptr<platform::View> contentView() const { return m_contentView.wrappedValue(); }

    void viewDidLoad() override;

private:
    QRVKUtils::ThreadSafe<std::shared_ptr<platform::View>> m_contentView;
};

} // namespace VURIV
