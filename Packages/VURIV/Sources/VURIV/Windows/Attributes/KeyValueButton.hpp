#pragma once

#include "VURIV/Buttons/GradientButton/Checkbox.hpp"
#include "VURIV/Windows/Attributes/Attribute.hpp"

#include <optional>

namespace VURIV {

// A check box of the paste-attributes list: it carries one attribute and the tag of the heading
// above it. Starts ticked; never takes the keyboard focus from the list's key-handler view.
class KeyValueButton : public Checkbox {
public:
    explicit KeyValueButton(const platform::Rect& frame);
    explicit KeyValueButton(const platform::Coder& coder);

    std::string className() const override { return "VURIV.KeyValueButton"; }

    virtual const std::optional<Attribute>& data() const { return m_data; }
    virtual void setData(std::optional<Attribute> data) { m_data = std::move(data); }
    virtual std::optional<int> headingTag() const { return m_headingTag; }
    virtual void setHeadingTag(std::optional<int> tag) { m_headingTag = tag; }

    bool acceptsFirstResponder() const override { return false; }

private:
    void initialize();

    std::optional<Attribute> m_data;
    std::optional<int> m_headingTag;
};

} // namespace VURIV
