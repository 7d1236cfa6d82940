/*
 * Builds tracking areas: the factory wraps the constructor in a shared pointer, and the
 * constructor stores the owner only as a weak reference, so an area never keeps its owner alive.
 */
#include "Platform/AppKit/TrackingArea.hpp"

#include "Platform/AppKit/Responder.hpp"

namespace platform {

std::shared_ptr<TrackingArea> TrackingArea::make(
    const Rect& rect, TrackingAreaOptions options, const std::shared_ptr<Responder>& owner, ValueDictionary userInfo)
{
    return std::make_shared<TrackingArea>(rect, options, owner, std::move(userInfo));
}

TrackingArea::TrackingArea(
    const Rect& rect, TrackingAreaOptions options, std::weak_ptr<Responder> owner, ValueDictionary userInfo)
    : m_rect(rect)
    , m_options(options)
    , m_owner(std::move(owner))
    , m_userInfo(std::move(userInfo))
{
}

} // namespace platform
