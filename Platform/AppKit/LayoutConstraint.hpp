#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class LayoutConstraint;
class View;

// The attributes a constraint relates, with the platform's raw values. Leading is left and trailing
// is right (left-to-right layout).
enum class LayoutAttribute {
    notAnAttribute = 0,
    left = 1,
    right = 2,
    top = 3,
    bottom = 4,
    leading = 5,
    trailing = 6,
    width = 7,
    height = 8,
    centerX = 9,
    centerY = 10,
};

enum class LayoutRelation { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };

// A constraint's priority: 1000 must hold; lower ones hold when they can, higher first.
using LayoutPriority = float;

namespace LayoutPriorities {
    inline constexpr LayoutPriority required = 1000;
    inline constexpr LayoutPriority defaultHigh = 750;
    inline constexpr LayoutPriority dragThatCanResizeWindow = 510;
    inline constexpr LayoutPriority windowSizeStayPut = 500;
    inline constexpr LayoutPriority dragThatCannotResizeWindow = 490;
    inline constexpr LayoutPriority defaultLow = 250;
    inline constexpr LayoutPriority fittingSizeCompression = 50;
} // namespace LayoutPriorities

// One attribute of one view, from which constraints are made. Two anchors are equal when they name
// the same attribute of the same view.
class LayoutAnchor {
public:
    LayoutAnchor(std::weak_ptr<View> item, LayoutAttribute attribute)
        : m_item(std::move(item))
        , m_attribute(attribute)
    {
    }

    std::shared_ptr<View> item() const { return m_item.lock(); }
    LayoutAttribute attribute() const { return m_attribute; }

    bool operator==(const LayoutAnchor& other) const;

protected:
    std::shared_ptr<LayoutConstraint> makeEqual(const LayoutAnchor& other, double constant, double multiplier) const;

    std::weak_ptr<View> m_item;
    LayoutAttribute m_attribute;
};

// A horizontal edge or centre.
class LayoutXAxisAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    // this = other + constant (inactive until activated).
    std::shared_ptr<LayoutConstraint> constraintEqualToAnchor(const LayoutXAxisAnchor& other, double constant = 0) const
    {
        return makeEqual(other, constant, 1);
    }
};

// A vertical edge or centre; positive constants go down the screen.
class LayoutYAxisAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    std::shared_ptr<LayoutConstraint> constraintEqualToAnchor(const LayoutYAxisAnchor& other, double constant = 0) const
    {
        return makeEqual(other, constant, 1);
    }
};

// A width or height.
class LayoutDimension : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    std::shared_ptr<LayoutConstraint> constraintEqualToAnchor(
        const LayoutDimension& other, double constant = 0, double multiplier = 1) const
    {
        return makeEqual(other, constant, multiplier);
    }
    // this = constant.
    std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const;
};

// firstItem.firstAttribute (relation) multiplier × secondItem.secondAttribute + constant, at a
// priority. Activating adds it to the nearest common ancestor of its views; the window's layout pass
// solves the active ones. Main thread only.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    static std::shared_ptr<LayoutConstraint> make(const std::shared_ptr<View>& item1, LayoutAttribute attribute1,
        LayoutRelation relation, const std::shared_ptr<View>& item2, LayoutAttribute attribute2, double multiplier,
        double constant);

    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    std::shared_ptr<View> firstItem() const { return m_firstItem.lock(); }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    LayoutRelation relation() const { return m_relation; }
    std::shared_ptr<View> secondItem() const { return m_secondItem.lock(); }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }
    LayoutAnchor firstAnchor() const { return { m_firstItem, m_firstAttribute }; }
    std::optional<LayoutAnchor> secondAnchor() const;

    double constant() const { return m_constant; }
    void setConstant(double constant);
    LayoutPriority priority() const { return m_priority; }
    void setPriority(LayoutPriority priority);

    // Whether the constraint takes part in layout; setting it adds it to (or removes it from) the
    // nearest common ancestor of its views.
    bool isActive() const;
    void setActive(bool active);

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    // The view holding the constraint while it is active.
    std::shared_ptr<View> owner() const { return m_owner.lock(); }

    std::string description() const;

private:
    friend class View;

    std::weak_ptr<View> m_firstItem;
    LayoutAttribute m_firstAttribute = LayoutAttribute::notAnAttribute;
    LayoutRelation m_relation = LayoutRelation::equal;
    std::weak_ptr<View> m_secondItem;
    LayoutAttribute m_secondAttribute = LayoutAttribute::notAnAttribute;
    double m_multiplier = 1;
    double m_constant = 0;
    LayoutPriority m_priority = LayoutPriorities::required;
    std::string m_identifier;
    std::weak_ptr<View> m_owner;
};

const char* description(LayoutAttribute attribute);

} // namespace platform
