#include "Platform/Qt/AppKit/MenuPresenter.hpp"

#include "Platform/Qt/Graphics/BitmapImpl.hpp"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

namespace platform::qt {

namespace {

    MenuChoiceHook& choiceHook()
    {
        static MenuChoiceHook hook;
        return hook;
    }

    MenuShownHook& shownHook()
    {
        static MenuShownHook hook;
        return hook;
    }

    // Calls the shown hook once, after the menu's first paint: it is then mapped and takes input.
    class FirstPaintWatcher : public QObject {
    public:
        explicit FirstPaintWatcher(QMenu& menu)
            : QObject(&menu)
            , m_menu(menu)
        {
            menu.installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == &m_menu && event->type() == QEvent::Paint && !m_done) {
                m_done = true;
                QTimer::singleShot(0, this, [this] {
                    std::vector<ShownMenuEntry> entries;
                    for (auto* action : m_menu.actions()) {
                        const QRect rect = action->isSeparator() ? QRect() : m_menu.actionGeometry(action);
                        const QPoint origin = m_menu.mapToGlobal(rect.topLeft());
                        entries.push_back(
                            { action->text().toStdString(), origin.x(), origin.y(), rect.width(), rect.height() });
                    }
                    if (shownHook())
                        shownHook()(entries);
                });
            }
            return false;
        }

    private:
        QMenu& m_menu;
        bool m_done = false;
    };

    QPointer<QMenu>& shownMenu()
    {
        static QPointer<QMenu> menu;
        return menu;
    }

    QPalette darkPalette()
    {
        QPalette palette;
        const QColor window(0x2b, 0x2b, 0x2d), text(0xe8, 0xe8, 0xe8), disabled(0x80, 0x80, 0x84);
        for (auto group : { QPalette::Active, QPalette::Inactive }) {
            palette.setColor(group, QPalette::Window, window);
            palette.setColor(group, QPalette::Base, window);
            palette.setColor(group, QPalette::Button, window);
            palette.setColor(group, QPalette::WindowText, text);
            palette.setColor(group, QPalette::Text, text);
            palette.setColor(group, QPalette::ButtonText, text);
            palette.setColor(group, QPalette::Highlight, QColor(0x1f, 0x5f, 0xc8));
            palette.setColor(group, QPalette::HighlightedText, Qt::white);
        }
        for (auto role : { QPalette::Window, QPalette::Base, QPalette::Button })
            palette.setColor(QPalette::Disabled, role, window);
        for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
            palette.setColor(QPalette::Disabled, role, disabled);
        return palette;
    }

    // Builds the native menu; each action remembers its entry's path.
    void fill(QMenu& menu, const std::vector<MenuEntry>& entries, const MenuPath& prefix, const MenuStyle& style,
        std::optional<MenuPath>& chosen)
    {
        for (int index = 0; index < static_cast<int>(entries.size()); ++index) {
            const auto& entry = entries[static_cast<std::size_t>(index)];
            auto path = prefix;
            path.push_back(index);
            if (entry.separator) {
                menu.addSeparator();
                continue;
            }
            QAction* action = nullptr;
            if (!entry.children.empty()) {
                auto* submenu = menu.addMenu(QString::fromStdString(entry.title));
                submenu->setPalette(menu.palette());
                submenu->setFont(menu.font());
                fill(*submenu, entry.children, path, style, chosen);
                action = submenu->menuAction();
            } else {
                action = menu.addAction(QString::fromStdString(entry.title));
                QObject::connect(action, &QAction::triggered, &menu, [&chosen, path] { chosen = path; });
            }
            action->setEnabled(entry.enabled);
            const bool ownMark = entry.state == 1 && entry.onStateIcon && !entry.onStateIcon->isNull() && !entry.icon;
            if (ownMark)
                action->setIcon(QIcon(QPixmap::fromImage(entry.onStateIcon->impl().image)));
            else if (entry.state != 0 && entry.children.empty()) {
                action->setCheckable(true);
                action->setChecked(entry.state == 1);
            }
            if (!entry.shortcut.empty())
                action->setShortcut(QKeySequence(QString::fromStdString(entry.shortcut)));
            if (!entry.toolTip.empty())
                action->setToolTip(QString::fromStdString(entry.toolTip));
            if (entry.icon && !entry.icon->isNull())
                action->setIcon(QIcon(QPixmap::fromImage(entry.icon->impl().image)));
        }
    }

    // Finds the action at a path (submenus open on the way, as a person would open them).
    QAction* actionAt(QMenu& root, const MenuPath& path)
    {
        QMenu* menu = &root;
        QAction* action = nullptr;
        for (std::size_t level = 0; level < path.size(); ++level) {
            auto actions = menu->actions();
            if (path[level] < 0 || path[level] >= actions.size())
                return nullptr;
            action = actions[path[level]];
            if (level + 1 < path.size()) {
                if (!action->menu())
                    return nullptr;
                menu = action->menu();
            }
        }
        return action;
    }

} // namespace

std::optional<MenuPath> popUpMenu(
    const std::vector<MenuEntry>& entries, const MenuStyle& style, double x, double y, int initial)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt; // menus need the widget application
    QMenu menu;
    if (style.dark)
        menu.setPalette(darkPalette());
    if (style.fontPointSize > 0) {
        QFont font = menu.font();
        font.setPointSizeF(style.fontPointSize);
        menu.setFont(font);
    }
    if (style.minimumWidth > 0)
        menu.setMinimumWidth(static_cast<int>(style.minimumWidth));
    std::optional<MenuPath> chosen;
    fill(menu, entries, {}, style, chosen);
    QAction* atPoint = initial >= 0 && initial < menu.actions().size() ? menu.actions()[initial] : nullptr;

    QPointer<QMenu> previous = shownMenu();
    shownMenu() = &menu;
    if (choiceHook()) {
        // Choose once the menu is on the screen and drawn, inside its own wait.
        QTimer::singleShot(0, &menu, [&menu, &entries] {
            QImage image = menu.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            Bitmap picture(image.width(), image.height());
            if (!image.isNull())
                picture.impl().image = image;
            auto path = choiceHook() ? choiceHook()(entries, picture) : std::nullopt;
            if (path)
                if (auto* action = actionAt(menu, *path); action && action->isEnabled() && !action->menu())
                    action->trigger();
            menu.close();
        });
    }
    if (shownHook())
        new FirstPaintWatcher(menu);
    // The item under the pointer opens highlighted, so that the arrow keys move on from it.
    if (atPoint && atPoint->isEnabled())
        menu.setActiveAction(atPoint);
    menu.exec(QPoint(static_cast<int>(x), static_cast<int>(y)), atPoint);
    shownMenu() = previous;
    return chosen;
}

void cancelMenu()
{
    if (auto menu = shownMenu())
        menu->close();
}

void setMenuChoiceHookForTesting(MenuChoiceHook hook)
{
    choiceHook() = std::move(hook);
}

void setMenuShownHookForTesting(MenuShownHook hook)
{
    shownHook() = std::move(hook);
}

} // namespace platform::qt
