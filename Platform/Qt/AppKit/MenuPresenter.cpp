/*
 * Builds native Qt menus from trees of MenuEntry and shows them modally, or draws them without
 * showing them. build applies the style to the top menu, and fill recurses into submenus with each
 * level's path prefix and one shared `chosen` slot. Each leaf action writes its full path into
 * that slot when triggered. QtMenuBackend::popUp runs the menu's event loop and keeps a guarded
 * pointer to the shown menu so that cancel can close it. drawMenu builds the same menu and grabs
 * it as a bitmap.
 */
#include "Platform/Qt/AppKit/MenuPresenter.hpp"

#include "Platform/Qt/AppKit/Detail/DarkPalette.hpp"
#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPointer>

namespace platform::qt {

namespace {

    // Builds the native menu; each action remembers its entry's path.
    void fill(QMenu& menu, const std::vector<MenuEntry>& entries, const MenuPath& prefix, const MenuStyle& style,
        std::optional<MenuPath>& chosen)
    {
        for (int index = 0; index < static_cast<int>(entries.size()); ++index) {
            const auto& entry = entries[static_cast<std::size_t>(index)];
            // Separators take part in indexing, so a path counts them: for entries [A, separator,
            // B], B's path is {2}.
            auto path = prefix;
            path.push_back(index);
            if (entry.separator) {
                menu.addSeparator();
                continue;
            }
            QAction* action = nullptr;
            if (!entry.children.empty()) {
                auto* submenu = menu.addMenu(QString::fromStdString(entry.title));
                // build styles only the top menu, so each submenu copies its parent's palette and
                // font before filling; the dark look and font size then reach every level.
                submenu->setPalette(menu.palette());
                submenu->setFont(menu.font());
                fill(*submenu, entry.children, path, style, chosen);
                action = submenu->menuAction();
            } else {
                action = menu.addAction(QString::fromStdString(entry.title));
                // Only leaves record a choice, and the last triggered one wins; when the menu is
                // dismissed, `chosen` stays empty.
                QObject::connect(action, &QAction::triggered, &menu, [&chosen, path] { chosen = path; });
            }
            action->setEnabled(entry.enabled);
            const bool ownMark = entry.state == 1 && entry.onStateIcon && !entry.onStateIcon->isNull() && !entry.icon;
            if (ownMark)
                action->setIcon(QIcon(QPixmap::fromImage(entry.onStateIcon->impl().image)));
            else if (entry.state != 0 && entry.children.empty()) {
                // A mixed state (-1) makes the action checkable but unchecked, and submenu titles
                // never get a check mark.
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

    // The native menu of the entries, styled; each action remembers its entry's path.
    void build(
        QMenu& menu, const std::vector<MenuEntry>& entries, const MenuStyle& style, std::optional<MenuPath>& chosen)
    {
        if (style.dark)
            menu.setPalette(darkPalette());
        if (style.fontPointSize > 0) {
            QFont font = menu.font();
            font.setPointSizeF(style.fontPointSize);
            menu.setFont(font);
        }
        if (style.minimumWidth > 0)
            menu.setMinimumWidth(static_cast<int>(style.minimumWidth));
        fill(menu, entries, {}, style, chosen);
    }

    // Native menus, one shown at a time; a menu opened while another waits is the one cancel() closes.
    class QtMenuBackend : public MenuBackend {
    public:
        std::optional<MenuPath> popUp(
            const std::vector<MenuEntry>& entries, const MenuStyle& style, double x, double y, int initial) override;
        void cancel() override
        {
            if (auto menu = m_shownMenu)
                menu->close();
        }

    private:
        QPointer<QMenu> m_shownMenu;
    };

} // namespace

std::optional<MenuPath> QtMenuBackend::popUp(
    const std::vector<MenuEntry>& entries, const MenuStyle& style, double x, double y, int initial)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt; // menus need the widget application
    QMenu menu;
    std::optional<MenuPath> chosen;
    build(menu, entries, style, chosen);
    // `initial` indexes the top menu's actions, which include separators and submenu titles; an
    // index out of range puts nothing under the point.
    QAction* atPoint = initial >= 0 && initial < menu.actions().size() ? menu.actions()[initial] : nullptr;

    // Saved because a nested pop-up replaces the pointer; QPointer becomes null if that earlier
    // menu is destroyed meanwhile, so cancel then closes nothing.
    QPointer<QMenu> previous = m_shownMenu;
    m_shownMenu = &menu;
    // The item under the pointer (else the one the style names) opens highlighted, so that the arrow
    // keys move on from it.
    QAction* highlighted = atPoint                                            ? atPoint
        : style.highlighted >= 0 && style.highlighted < menu.actions().size() ? menu.actions()[style.highlighted]
                                                                              : nullptr;
    // A disabled entry is never made active, so the arrow keys then start from no entry.
    if (highlighted && highlighted->isEnabled())
        menu.setActiveAction(highlighted);
    // exec blocks while serving events until the menu closes; passing `atPoint` asks Qt to place
    // that action under the point.
    menu.exec(QPoint(static_cast<int>(x), static_cast<int>(y)), atPoint);
    // Restoring the saved pointer lets cancel reach an outer menu that is still waiting once this
    // one returns.
    m_shownMenu = previous;
    return chosen;
}

std::shared_ptr<MenuBackend> MenuBackend::makeDefault()
{
    return std::make_shared<QtMenuBackend>();
}

std::optional<MenuPath> popUpMenu(
    const std::vector<MenuEntry>& entries, const MenuStyle& style, double x, double y, int initial)
{
    // Held for the wait: a back end replaced meanwhile lives until its menu closes.
    auto backend = MenuBackend::current();
    return backend->popUp(entries, style, x, y, initial);
}

void cancelMenu()
{
    MenuBackend::current()->cancel();
}

Bitmap drawMenu(const std::vector<MenuEntry>& entries, const MenuStyle& style, int initial)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    QMenu menu;
    std::optional<MenuPath> chosen;
    build(menu, entries, style, chosen);
    if (initial < 0)
        initial = style.highlighted;
    if (initial >= 0 && initial < menu.actions().size() && menu.actions()[initial]->isEnabled())
        menu.setActiveAction(menu.actions()[initial]);
    // The size the menu opens at.
    menu.resize(menu.sizeHint());
    QImage image = menu.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Bitmap picture(image.width(), image.height());
    // A null grab still yields a Bitmap of the image's size (0 by 0), left as constructed.
    if (!image.isNull())
        picture.impl().image = image;
    return picture;
}

} // namespace platform::qt
