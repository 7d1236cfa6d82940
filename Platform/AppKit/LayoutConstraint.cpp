/*
 * Creates and manages layout constraints. LayoutConstraint::make builds an inactive constraint,
 * anchors call it, and setActive hands the constraint to the view that must hold it. Changes to
 * the constant or priority mark that holder as needing layout. Items and holder are held through
 * weak pointers, so a constraint never keeps its views alive. Whether it is active is read only
 * from whether the holder still locks; this file never assigns the holder itself.
 */
#include "Platform/AppKit/LayoutConstraint.hpp"

#include "Platform/AppKit/View.hpp"

#include <sstream>

namespace platform {

bool LayoutAnchor::operator==(const LayoutAnchor& other) const
{
    // Comparing with owner_before both ways tests whether the weak pointers share one owner
    // without locking them, so anchors of a view that has since gone still compare equal to each
    // other.
    return m_attribute == other.m_attribute && !m_item.owner_before(other.m_item) && !other.m_item.owner_before(m_item);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::makeEqual(
    const LayoutAnchor& other, double constant, double multiplier) const
{
    // make takes the multiplier before the constant, the reverse of this method's parameters; the
    // constraint comes back inactive.
    return LayoutConstraint::make(
        item(), m_attribute, LayoutRelation::equal, other.item(), other.attribute(), multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutDimension::constraintEqualToConstant(double constant) const
{
    return LayoutConstraint::make(
        item(), m_attribute, LayoutRelation::equal, nullptr, LayoutAttribute::notAnAttribute, 0, constant);
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(const std::shared_ptr<View>& item1, LayoutAttribute attribute1,
    LayoutRelation relation, const std::shared_ptr<View>& item2, LayoutAttribute attribute2, double multiplier,
    double constant)
{
    auto constraint = std::make_shared<LayoutConstraint>();
    constraint->m_firstItem = item1;
    constraint->m_firstAttribute = attribute1;
    constraint->m_relation = relation;
    constraint->m_secondItem = item2;
    // Without a second item the second attribute and multiplier are cleared, so the constraint
    // reads first = constant: make(v, width, equal, nullptr, height, 2, 40) gives v.width == 40.
    constraint->m_secondAttribute = item2 ? attribute2 : LayoutAttribute::notAnAttribute;
    constraint->m_multiplier = item2 ? multiplier : 0;
    constraint->m_constant = constant;
    return constraint;
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    // Null entries are skipped.
    for (auto& constraint : constraints)
        if (constraint)
            constraint->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints)
        if (constraint)
            constraint->setActive(false);
}

std::optional<LayoutAnchor> LayoutConstraint::secondAnchor() const
{
    // Decided by the attribute, not the item: a second view that has gone still yields an anchor
    // whose item() is null.
    if (m_secondAttribute == LayoutAttribute::notAnAttribute)
        return std::nullopt;
    return LayoutAnchor { m_secondItem, m_secondAttribute };
}

void LayoutConstraint::setConstant(double constant)
{
    // Exact comparison; an unchanged value returns before the holder is marked, and an inactive
    // constraint only stores the new value.
    if (m_constant == constant)
        return;
    m_constant = constant;
    if (auto owner = m_owner.lock())
        owner->setNeedsLayout(true);
}

void LayoutConstraint::setPriority(LayoutPriority priority)
{
    if (m_priority == priority)
        return;
    m_priority = priority;
    if (auto owner = m_owner.lock())
        owner->setNeedsLayout(true);
}

bool LayoutConstraint::isActive() const
{
    return m_owner.lock() != nullptr;
}

void LayoutConstraint::setActive(bool active)
{
    // Asking for the current state does nothing, so activating twice does not add the constraint
    // to its holder twice.
    if (active == isActive())
        return;
    if (!active) {
        if (auto owner = m_owner.lock())
            owner->removeConstraint(shared_from_this());
        return;
    }
    auto first = firstItem();
    auto second = secondItem();
    // With both views the holder is their nearest shared ancestor, with only the second it is that
    // view, otherwise the first; a width-to-constant constraint is held by its own view.
    std::shared_ptr<View> holder = first;
    if (first && second)
        holder = first->ancestorSharedWith(second.get());
    else if (!first)
        holder = second;
    // Views in separate trees cannot be related: the platform refuses this as a programming error.
    if (!holder)
        return;
    holder->addConstraint(shared_from_this());
}

std::string LayoutConstraint::description() const
{
    std::ostringstream out;
    auto first = firstItem();
    auto second = secondItem();
    // Gives e.g. "Button.leading == 1 * View.leading + 20 @750", or "Button.width == 40 @1000"
    // with no second view; a first view that has gone prints as "nil".
    out << (first ? first->className() : "nil") << "." << platform::description(m_firstAttribute) << " == ";
    if (second)
        out << m_multiplier << " * " << second->className() << "." << platform::description(m_secondAttribute) << " + ";
    out << m_constant << " @" << m_priority;
    return out.str();
}

const char* description(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::left:
        return "left";
    case LayoutAttribute::right:
        return "right";
    case LayoutAttribute::top:
        return "top";
    case LayoutAttribute::bottom:
        return "bottom";
    case LayoutAttribute::leading:
        return "leading";
    case LayoutAttribute::trailing:
        return "trailing";
    case LayoutAttribute::width:
        return "width";
    case LayoutAttribute::height:
        return "height";
    case LayoutAttribute::centerX:
        return "centerX";
    case LayoutAttribute::centerY:
        return "centerY";
    case LayoutAttribute::notAnAttribute:
        break;
    }
    // Reached for notAnAttribute and for any raw value outside the enumeration.
    return "notAnAttribute";
}

} // namespace platform
