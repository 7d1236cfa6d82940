/*
 * Manages a view that is made lazily. The first call to view() runs loadView, falls back to an
 * empty View, and then runs viewDidLoad. setView splices the controller into the responder chain,
 * so events go from the view to the controller and then to whatever the view's next responder was.
 * Child controllers are held strongly, and each child holds its parent weakly. notifyAppearance
 * walks the tree from parent to children. One process-wide loader of interface files, kept in a
 * never-destroyed static, serves every controller.
 */
#include "Platform/AppKit/ViewController.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

#include <algorithm>

namespace platform {

namespace {

    ViewController::NibLoader& loaderSlot()
    {
        // NeverDestroyed keeps the loader alive through static destruction, so a late call still
        // finds a valid function object.
        static NeverDestroyed<ViewController::NibLoader> loader;
        return *loader;
    }

} // namespace

ViewController::ViewController() = default;

ViewController::ViewController(std::string nibName, std::shared_ptr<Bundle> bundle)
    : m_nibName(std::move(nibName))
    , m_nibBundle(std::move(bundle))
{
}

ViewController::ViewController(const Coder& coder)
{
    if (auto name = coder.decodeString("nibName"))
        m_nibName = *name;
    if (auto title = coder.decodeString("title"))
        m_title = *title;
}

ViewController::ViewController(const Coder& coder, std::string nibName, std::shared_ptr<Bundle> bundle)
    : ViewController(coder)
{
    // A nibName decoded from the file wins, and the bundle then stays null. Only when the file
    // names none do the class's own name and bundle apply.
    if (!m_nibName.empty())
        return;
    m_nibName = std::move(nibName);
    m_nibBundle = std::move(bundle);
}

ViewController::~ViewController()
{
    // The view is unlinked only when it still points at this controller, so a chain that was
    // rewired elsewhere is left alone.
    if (m_view && m_view->nextResponder().get() == this)
        m_view->setNextResponder(nullptr);
}

std::shared_ptr<View> ViewController::view()
{
    // m_loading stops recursion: a loadView that calls view() gets null instead of starting a
    // second load.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        if (!m_view)
            setView(std::make_shared<View>());
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(const std::shared_ptr<View>& view)
{
    if (m_view == view)
        return;
    // The old view gets its superview back as its next responder. setView(nullptr) then returns
    // and leaves the controller's own next responder as it was.
    if (m_view && m_view->nextResponder().get() == this)
        m_view->setNextResponder(m_view->superview());
    m_view = view;
    if (!view)
        return;
    // The controller takes the view's place in the chain: view, controller, superview.
    auto next = view->nextResponder();
    // Example: view → S becomes view → controller → S.
    setNextResponder(next);
    view->setNextResponder(std::static_pointer_cast<Responder>(shared_from_this()));
}

void ViewController::loadView()
{
    // The loader's answer is ignored here; view() makes an empty View when the loader set none.
    if (auto& loader = nibLoader())
        loader(*this);
}

void ViewController::viewDidLoad() { }
void ViewController::viewWillAppear() { }
void ViewController::viewDidAppear() { }
void ViewController::viewWillDisappear() { }
void ViewController::viewDidDisappear() { }
void ViewController::viewWillLayout() { }
void ViewController::viewDidLayout() { }

void ViewController::addChild(const std::shared_ptr<ViewController>& child)
{
    if (!child || child.get() == this)
        return;
    // Detaching first means that adding a child again, even to the same parent, moves it to the
    // end instead of listing it twice.
    child->removeFromParent();
    child->m_parent = std::static_pointer_cast<ViewController>(shared_from_this());
    m_children.push_back(child);
}

void ViewController::removeFromParent()
{
    auto parent = m_parent.lock();
    if (!parent)
        return;
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    std::erase(parent->m_children, self);
    m_parent.reset();
}

void ViewController::setNibLoader(NibLoader loader)
{
    loaderSlot() = std::move(loader);
}

const ViewController::NibLoader& ViewController::nibLoader()
{
    return loaderSlot();
}

void ViewController::notifyAppearance(bool appearing)
{
    // A controller whose view was never loaded gets no hooks, and this does not load it. Its
    // children are not visited either.
    if (!m_view)
        return;
    if (appearing) {
        viewWillAppear();
        viewDidAppear();
    } else {
        viewWillDisappear();
        viewDidDisappear();
    }
    // The iteration runs over a copy, so a hook that adds or removes children does not invalidate
    // it.
    for (auto& child : std::vector(m_children))
        child->notifyAppearance(appearing);
}

} // namespace platform
