#pragma once

#include "Platform/AppKit/Responder.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Bundle;
class Coder;
class View;

// Manages one view, loaded on first use: `view()` runs `loadView` (an interface file named by
// `nibName`, when a loader is installed, else a plain view) and then `viewDidLoad`. The controller
// sits between its view and the view's superview in the responder chain. Main thread only.
class ViewController : public Responder {
public:
    // Loads a controller's interface file; answers whether it set the controller's view.
    using NibLoader = std::function<bool(ViewController&)>;

    ViewController();
    ViewController(std::string nibName, std::shared_ptr<Bundle> bundle);
    // From an interface file: the optional "nibName" (looked up in the main bundle) and "title".
    explicit ViewController(const Coder& coder);
    // From an interface file, for a class with an interface file of its own: that one (`nibName` in
    // `bundle`) unless the file names another.
    ViewController(const Coder& coder, std::string nibName, std::shared_ptr<Bundle> bundle);
    ~ViewController() override;

    std::string className() const override { return "ViewController"; }

    // The view, loaded now when it was not yet.
    std::shared_ptr<View> view();
    void setView(const std::shared_ptr<View>& view);
    bool isViewLoaded() const { return m_view != nullptr; }
    // Makes the view; the default loads the interface file through the installed loader, else makes
    // an empty view.
    virtual void loadView();
    void loadViewIfNeeded() { view(); }

    // Life-cycle hooks. The defaults do nothing.
    virtual void viewDidLoad();
    virtual void viewWillAppear();
    virtual void viewDidAppear();
    virtual void viewWillDisappear();
    virtual void viewDidDisappear();
    virtual void viewWillLayout();
    virtual void viewDidLayout();

    const std::string& title() const { return m_title; }
    virtual void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& nibName() const { return m_nibName; }
    const std::shared_ptr<Bundle>& nibBundle() const { return m_nibBundle; }
    Size preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(Size size) { m_preferredContentSize = size; }

    // Child controllers.
    const std::vector<std::shared_ptr<ViewController>>& children() const { return m_children; }
    void addChild(const std::shared_ptr<ViewController>& child);
    void removeFromParent();
    std::shared_ptr<ViewController> parent() const { return m_parent.lock(); }

    // The loader of interface files (installed by the interface-file layer).
    static void setNibLoader(NibLoader loader);
    static const NibLoader& nibLoader();

    // Called by windows as the view appears and disappears.
    void notifyAppearance(bool appearing);

private:
    std::shared_ptr<View> m_view;
    bool m_loading = false;
    std::string m_title;
    std::string m_nibName;
    std::shared_ptr<Bundle> m_nibBundle;
    Size m_preferredContentSize;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::weak_ptr<ViewController> m_parent;
};

} // namespace platform
