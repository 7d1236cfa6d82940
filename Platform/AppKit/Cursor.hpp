#pragma once

#include "Platform/Graphics/Geometry.hpp"

#include <memory>

namespace platform {

class Image;

// A mouse pointer image. The system cursors are shared objects; `set` makes one the current cursor
// of the key window's surface. Held by shared pointer.
class Cursor : public std::enable_shared_from_this<Cursor> {
public:
    enum class Shape {
        arrow,
        iBeam,
        pointingHand,
        closedHand,
        openHand,
        resizeLeft,
        resizeRight,
        resizeLeftRight,
        resizeUp,
        resizeDown,
        resizeUpDown,
        crosshair,
        operationNotAllowed,
        dragLink,
        dragCopy,
        contextualMenu,
        custom,
    };

    static std::shared_ptr<Cursor> arrow();
    static std::shared_ptr<Cursor> iBeam();
    static std::shared_ptr<Cursor> pointingHand();
    static std::shared_ptr<Cursor> closedHand();
    static std::shared_ptr<Cursor> openHand();
    static std::shared_ptr<Cursor> resizeLeft();
    static std::shared_ptr<Cursor> resizeRight();
    static std::shared_ptr<Cursor> resizeLeftRight();
    static std::shared_ptr<Cursor> resizeUp();
    static std::shared_ptr<Cursor> resizeDown();
    static std::shared_ptr<Cursor> resizeUpDown();
    static std::shared_ptr<Cursor> crosshair();
    static std::shared_ptr<Cursor> operationNotAllowed();
    static std::shared_ptr<Cursor> dragLink();
    static std::shared_ptr<Cursor> dragCopy();
    static std::shared_ptr<Cursor> contextualMenu();

    // A cursor drawn from an image, with the hot spot in the image's top-left based points.
    Cursor(std::shared_ptr<Image> image, Point hotSpot);
    // A system cursor; the arrow also carries its picture (16 × 24 points, hot spot at the tip).
    explicit Cursor(Shape shape);

    Shape shape() const { return m_shape; }
    const std::shared_ptr<Image>& image() const { return m_image; }
    Point hotSpot() const { return m_hotSpot; }

    // Makes this the current cursor.
    void set();
    // The current cursor (the arrow until another is set).
    static std::shared_ptr<Cursor> current();
    // Pushes this cursor above the current one; pop returns to the one below.
    void push();
    static void pop();

private:
    Shape m_shape = Shape::custom;
    std::shared_ptr<Image> m_image;
    Point m_hotSpot;
};

} // namespace platform
