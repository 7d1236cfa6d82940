#pragma once

#include "Platform/AppKit/Action.hpp"

#include <memory>

namespace platform {

class Window;

// The editing messages that key handlers send a text object (the field editor of a text field
// being edited). `sender` is whoever asks, as with actions. Main thread only.
class Text : public ActionSender {
public:
    // The window the text is edited in; nullptr outside any window.
    virtual std::shared_ptr<Window> window() const = 0;

    virtual void moveLeft(const ActionSender& sender) = 0;
    virtual void moveRight(const ActionSender& sender) = 0;
    virtual void moveLeftAndModifySelection(const ActionSender& sender) = 0;
    virtual void moveRightAndModifySelection(const ActionSender& sender) = 0;
    virtual void selectAll(const ActionSender& sender) = 0;
    virtual void copy(const ActionSender& sender) = 0;
    virtual void paste(const ActionSender& sender) = 0;
    virtual void cut(const ActionSender& sender) = 0;
};

} // namespace platform
