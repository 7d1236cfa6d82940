// The view's decoding constructor lives beside the interface-file code that calls it.
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/View.hpp"

namespace platform {

// These setters are virtual, but called from a constructor they run View's own versions, so a
// subclass's overrides do not see the decoded values. Each property is set only when the coder has
// a value for it; otherwise the default from the frame constructor stays.
View::View(const Coder& coder)
    : View(coder.frame())
{
    if (auto mask = coder.autoresizingMask())
        setAutoresizingMask({ *mask });
    if (auto value = coder.decodeBool("translatesAutoresizingMaskIntoConstraints"))
        setTranslatesAutoresizingMaskIntoConstraints(*value);
    if (auto value = coder.decodeBool("hidden"))
        setHidden(*value);
    if (auto value = coder.decodeDouble("alphaValue"))
        setAlphaValue(*value);
    if (auto value = coder.decodeBool("wantsLayer"))
        setWantsLayer(*value);
    if (auto value = coder.decodeString("toolTip"))
        setToolTip(*value);
    // The decoded integer is narrowed to int by this cast.
    if (auto value = coder.decodeInteger("tag"))
        setTag(int(*value));
    if (auto value = coder.decodeString("identifier"))
        setIdentifier(*value);
}

} // namespace platform
