/*
 * Supplies cursors: each standard shape is one Cursor made on demand and kept in a table, while
 * custom ones carry their own image and hot spot. One shared state holds the current cursor and a
 * stack for push and pop; with none set, current answers the arrow.
 */
#include "Platform/AppKit/Cursor.hpp"

#include "Platform/Graphics/Image.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

#include <string_view>
#include <vector>

namespace platform {

namespace {

    std::shared_ptr<Cursor> shared(Cursor::Shape shape)
    {
        // One slot for each shape ordered before custom, indexed by the enum value.
        static NeverDestroyed<std::vector<std::shared_ptr<Cursor>>> cursors(
            static_cast<std::size_t>(Cursor::Shape::custom));
        auto& slot = (*cursors)[std::size_t(shape)];
        // Made on first request; later calls return the same object.
        if (!slot)
            slot = std::make_shared<Cursor>(shape);
        return slot;
    }

    // The arrow pointer, white with a dark rim so that it reads on any ground.
    std::shared_ptr<Image> arrowImage()
    {
        // The path starts at (1.5, 1.5), the tip that the arrow's hot spot names.
        constexpr std::string_view svg
            = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="24" viewBox="0 0 16 24">)"
              R"(<path d="M1.5 1.5 V19 L5.8 14.8 L8.8 21.8 L11.6 20.6 L8.7 13.8 H14.5 Z" fill="#FFFFFF")"
              R"( stroke="#000000" stroke-width="1.3" stroke-linejoin="round"/></svg>)";
        return Image::withData(Data(svg.begin(), svg.end()));
    }

    struct CursorStack {
        std::shared_ptr<Cursor> current;
        std::vector<std::shared_ptr<Cursor>> stack;
    };

    CursorStack& state()
    {
        static NeverDestroyed<CursorStack> cursors;
        return *cursors;
    }

} // namespace

std::shared_ptr<Cursor> Cursor::arrow()
{
    return shared(Shape::arrow);
}
std::shared_ptr<Cursor> Cursor::iBeam()
{
    return shared(Shape::iBeam);
}
std::shared_ptr<Cursor> Cursor::pointingHand()
{
    return shared(Shape::pointingHand);
}
std::shared_ptr<Cursor> Cursor::closedHand()
{
    return shared(Shape::closedHand);
}
std::shared_ptr<Cursor> Cursor::openHand()
{
    return shared(Shape::openHand);
}
std::shared_ptr<Cursor> Cursor::resizeLeft()
{
    return shared(Shape::resizeLeft);
}
std::shared_ptr<Cursor> Cursor::resizeRight()
{
    return shared(Shape::resizeRight);
}
std::shared_ptr<Cursor> Cursor::resizeLeftRight()
{
    return shared(Shape::resizeLeftRight);
}
std::shared_ptr<Cursor> Cursor::resizeUp()
{
    return shared(Shape::resizeUp);
}
std::shared_ptr<Cursor> Cursor::resizeDown()
{
    return shared(Shape::resizeDown);
}
std::shared_ptr<Cursor> Cursor::resizeUpDown()
{
    return shared(Shape::resizeUpDown);
}
std::shared_ptr<Cursor> Cursor::crosshair()
{
    return shared(Shape::crosshair);
}
std::shared_ptr<Cursor> Cursor::operationNotAllowed()
{
    return shared(Shape::operationNotAllowed);
}
std::shared_ptr<Cursor> Cursor::dragLink()
{
    return shared(Shape::dragLink);
}
std::shared_ptr<Cursor> Cursor::dragCopy()
{
    return shared(Shape::dragCopy);
}
std::shared_ptr<Cursor> Cursor::contextualMenu()
{
    return shared(Shape::contextualMenu);
}

Cursor::Cursor(Shape shape)
    : m_shape(shape)
{
    // Other standard shapes get no image or hot spot from this constructor.
    if (shape == Shape::arrow) {
        m_image = arrowImage();
        m_hotSpot = { 1.5, 1.5 };
    }
}

Cursor::Cursor(std::shared_ptr<Image> image, Point hotSpot)
    : m_shape(Shape::custom)
    , m_image(std::move(image))
    , m_hotSpot(hotSpot)
{
}

// weak_from_this is empty for a cursor made outside a shared pointer, so nothing changes then.
void Cursor::set()
{
    // Only cursors held by shared pointers can become current.
    if (auto self = weak_from_this().lock())
        state().current = self;
}

std::shared_ptr<Cursor> Cursor::current()
{
    // With nothing set, the shared arrow is answered.
    return state().current ? state().current : arrow();
}

void Cursor::push()
{
    // The saved cursor is what current answered, so pushing before any set saves the arrow.
    state().stack.push_back(current());
    set();
}

void Cursor::pop()
{
    // Popping an empty stack keeps the current cursor.
    if (state().stack.empty())
        return;
    // Restores the cursor saved by the matching push, even when that push's set changed nothing.
    state().current = state().stack.back();
    state().stack.pop_back();
}

} // namespace platform
