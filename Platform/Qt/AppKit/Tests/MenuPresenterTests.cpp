#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"
#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace platform::qt;

namespace {

std::vector<MenuEntry> entries()
{
    MenuEntry open { .title = "Open" };
    MenuEntry separator { .separator = true };
    MenuEntry recent { .title = "Open Recent", .children = { { .title = "a.wav" }, { .title = "b.wav" } } };
    MenuEntry save { .title = "Save", .enabled = false };
    return { open, separator, recent, save };
}

// Acts on the menu that opens next from inside its wait, as a person's input would: the menu is
// found as the open popup, not handed over by the code that shows it.
void whenOpen(std::function<void(QMenu&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu is open";
            cancelMenu();
            return;
        }
        act(*menu);
    });
}

int redAt(const QImage& image, int x, int y)
{
    return qRed(image.pixel(x, y));
}

} // namespace

// Qt's back end answers the path of the entry that was chosen, at any depth, and nothing when the
// menu closes without a choice.
TEST(QtMenuBackend, AnswersThePathOfTheChosenEntry)
{
    ASSERT_TRUE(ensureApplication());
    struct Case {
        const char* what;
        std::function<void(QMenu&)> act;
        std::optional<MenuPath> expected;
    };
    const Case cases[] = {
        { "an item",
            [](QMenu& menu) {
                menu.actions()[0]->trigger();
                menu.close();
            },
            MenuPath { 0 } },
        { "a submenu's item",
            [](QMenu& menu) {
                menu.actions()[2]->menu()->actions()[1]->trigger();
                menu.close();
            },
            MenuPath { 2, 1 } },
        { "dismissed", [](QMenu& menu) { menu.close(); }, std::nullopt },
        { "cancelled", [](QMenu&) { cancelMenu(); }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        whenOpen(c.act);
        EXPECT_EQ(popUpMenu(entries(), {}, 100, 100), c.expected);
    }
}

// A dark menu is drawn dark with light text, open or drawn for a picture, and a light one light.
TEST(QtMenuBackend, ADarkMenuIsDrawnDark)
{
    ASSERT_TRUE(ensureApplication());
    for (bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        MenuStyle style { .dark = dark };
        QImage shown;
        whenOpen([&](QMenu& menu) {
            shown = menu.grab().toImage();
            menu.close();
        });
        popUpMenu(entries(), style, 100, 100);
        QImage drawn = drawMenu(entries(), style).impl().image;
        for (const QImage* image : { &shown, &drawn }) {
            ASSERT_FALSE(image->isNull());
            const int background = redAt(*image, image->width() / 2, image->height() - 3);
            if (dark)
                EXPECT_LT(background, 0x60);
            else
                EXPECT_GT(background, 0xa0);
        }
        EXPECT_EQ(drawn.size(), shown.size());
    }
}
