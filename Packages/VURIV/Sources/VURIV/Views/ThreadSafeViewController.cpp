/*
 * Publishes the loaded view into the thread-safe box right after the base class has loaded it.
 */
#include "VURIV/Views/ThreadSafeViewController.hpp"

namespace VURIV {

void ThreadSafeViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_contentView.setWrappedValue(view());
}

} // namespace VURIV
