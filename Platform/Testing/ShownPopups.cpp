/*
 * Finds open menus by watching every event in the application for paints of the active top-level
 * popup menu. Once that paint has been handled, it hands the menu's items, with their screen
 * rectangles, to the test's action. WhenAMenuOpens only owns the watcher, so the watcher's life
 * bounds the watching. The tooltip functions read Qt's visible tooltip and take its pixels off the
 * screen with screenPixels.
 */
#include "Platform/Testing/ShownPopups.hpp"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace platform::test::real {

// Watches every object's events from the application: a menu that opens is the active popup, and is
// mapped and takes input once it has painted.
class WhenAMenuOpens::Watcher : public QObject {
public:
    explicit Watcher(Action act)
        : m_act(std::move(act))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        // A menu counts once, on a paint while it is the active popup; a menu whose parent widget
        // is a menu is a submenu and is left out.
        if (!menu || menu == m_last || menu != QApplication::activePopupWidget()
            || qobject_cast<QMenu*>(menu->parentWidget()))
            return false;
        m_last = menu;
        // After the paint, so that the menu is on the screen when the action's input arrives.
        QTimer::singleShot(0, this, [this, open = QPointer<QMenu>(menu)] {
            // If the menu has closed or is no longer the active popup, nothing runs and the count
            // stays.
            if (!open || open != QApplication::activePopupWidget())
                return;
            ++m_opened;
            m_act(itemsOf(*open));
        });
        // The paint always goes on to the menu.
        return false;
    }

    int opened() const { return m_opened; }

private:
    static std::vector<OpenMenuItem> itemsOf(QMenu& menu)
    {
        std::vector<OpenMenuItem> items;
        for (auto* action : menu.actions()) {
            // A separator gets an empty rectangle, so its origin is the menu's own top-left on the
            // screen and its size is zero.
            const QRect rect = action->isSeparator() ? QRect() : menu.actionGeometry(action);
            const QPoint origin = menu.mapToGlobal(rect.topLeft());
            items.push_back({ action->text().toStdString(), { origin.x(), origin.y() }, rect.width(), rect.height() });
        }
        return items;
    }

    Action m_act;
    QPointer<QMenu> m_last;
    int m_opened = 0;
};

WhenAMenuOpens::WhenAMenuOpens(Action act)
    : m_watcher(std::make_unique<Watcher>(std::move(act)))
{
}

WhenAMenuOpens::~WhenAMenuOpens() = default;

int WhenAMenuOpens::openedCount() const
{
    return m_watcher->opened();
}

std::string shownToolTip()
{
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

std::vector<unsigned> shownToolTipPixels()
{
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            const QRect area = widget->frameGeometry();
            return screenPixels(area.x(), area.y(), area.width(), area.height());
        }
    return {};
}

} // namespace platform::test::real
