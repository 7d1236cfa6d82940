#pragma once

#include "VURIV/Controls/TextFields/ToolTipTextField.hpp"

#include <functional>

namespace VURIV {

// A field that abandons the current edit when the cancel operation (Escape) reaches it: the
// editor's changes are discarded and editing ends. Main thread only.
class EditableTextField : public ToolTipTextField {
public:
    explicit EditableTextField(const platform::Rect& frame = {});
    explicit EditableTextField(const platform::Coder& coder);

    std::string className() const override { return "VURIV.EditableTextField"; }

    virtual void cancelOperation(const std::shared_ptr<platform::ActionSender>& sender);

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;
};

// An editable field that reports gaining and losing first responder, before the base answers and
// whatever it answers. Main thread only.
class ResponderTextField : public EditableTextField {
public:
    enum class Event { becomeFirstResponder, resignFirstResponder };

    explicit ResponderTextField(const platform::Rect& frame = {});
    explicit ResponderTextField(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ResponderTextField"; }

    virtual const std::function<void(Event)>& eventHandler() const { return m_eventHandler; }
    virtual void setEventHandler(std::function<void(Event)> handler) { m_eventHandler = std::move(handler); }

    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

private:
    std::function<void(Event)> m_eventHandler;
};

} // namespace VURIV
