/*
 * Implements OverlayWidget as a mouse-transparent, unfocusable child of the surface's native
 * widget that stretches a stored image over its rectangle. The parent owns the child and may
 * delete it, so it is held by a QPointer and each method first checks that it is still there.
 * Stacking follows the parent's children list, whose last widget is on top.
 */
#include "Platform/Qt/AppKit/OverlayWidget.hpp"

#include "Platform/Qt/AppKit/WindowSurface.hpp"
#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"

#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace platform::qt {

namespace {

    class PictureWidget final : public QWidget {
    public:
        explicit PictureWidget(QWidget* parent)
            : QWidget(parent)
        {
            // Clicks and pointer moves go to the widgets beneath.
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
            // Pixels that the picture leaves transparent show what lies below.
            setAttribute(Qt::WA_TranslucentBackground);
            setFocusPolicy(Qt::NoFocus);
        }
        QImage picture;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            if (picture.isNull())
                return;
            QPainter painter(this);
            painter.drawImage(rect(), picture);
        }
    };

    class QtOverlayWidget final : public OverlayWidget {
    public:
        explicit QtOverlayWidget(WindowSurface& surface)
            : m_widget(new PictureWidget(static_cast<QWidget*>(surface.nativeWidget())))
        {
            // Starts hidden until setVisible is called.
            m_widget->hide();
        }
        // The pointer reads null when the parent deleted the widget first, and deleting null does
        // nothing.
        ~QtOverlayWidget() override { delete m_widget.data(); }

        void setGeometry(double x, double y, double width, double height) override
        {
            // Widened to whole points: x 10.5 with width 20 becomes x 10 with width 21.
            if (m_widget)
                m_widget->setGeometry(QRectF(x, y, width, height).toAlignedRect());
        }
        void setPicture(const Bitmap& picture, double scale) override
        {
            if (!m_widget)
                return;
            m_widget->picture = picture.impl().image;
            // With scale 2, a 200-pixel-wide image counts as 100 points.
            m_widget->picture.setDevicePixelRatio(scale);
            m_widget->update();
        }
        void setVisible(bool visible) override
        {
            if (m_widget)
                m_widget->setVisible(visible);
        }
        void raise() override
        {
            if (m_widget)
                m_widget->raise();
        }
        bool isVisible() const override { return m_widget && m_widget->isVisible(); }
        bool isTopmost() const override
        {
            if (!m_widget || !m_widget->parentWidget())
                return false;
            const auto children = m_widget->parentWidget()->children();
            // Walks from the top of the stacking order down. The first visible widget decides the
            // answer; hidden widgets and non-widget objects are skipped.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (auto* widget = qobject_cast<QWidget*>(*it); widget && widget->isVisible())
                    return widget == m_widget.data();
            return false;
        }

    private:
        QPointer<PictureWidget> m_widget;
    };

} // namespace

std::unique_ptr<OverlayWidget> OverlayWidget::make(WindowSurface& surface)
{
    return std::make_unique<QtOverlayWidget>(surface);
}

} // namespace platform::qt
