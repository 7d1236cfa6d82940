#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <vector>

namespace platform {

class Coder;

enum class UserInterfaceLayoutOrientation { horizontal = 0, vertical = 1 };

// How a stack view shares its length among its views.
enum class StackViewDistribution {
    gravityAreas = -1,
    fill = 0,
    fillEqually = 1,
    fillProportionally = 2,
    equalSpacing = 3,
    equalCentering = 4
};

// Lays out its arranged views in a row or a column with a spacing and edge insets: views keep their
// length along the stack (fillEqually shares it), and fill the breadth of the stack.
class StackView : public View {
public:
    StackView();
    explicit StackView(const Rect& frame);
    explicit StackView(const Coder& coder);

    std::string className() const override { return "StackView"; }

    static std::shared_ptr<StackView> stackViewWithViews(const std::vector<std::shared_ptr<View>>& views);

    UserInterfaceLayoutOrientation orientation() const { return m_orientation; }
    void setOrientation(UserInterfaceLayoutOrientation orientation);
    StackViewDistribution distribution() const { return m_distribution; }
    void setDistribution(StackViewDistribution distribution);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    EdgeInsets edgeInsets() const { return m_edgeInsets; }
    void setEdgeInsets(EdgeInsets insets);

    std::vector<std::shared_ptr<View>> arrangedSubviews() const;
    void addArrangedSubview(const std::shared_ptr<View>& view);
    void insertArrangedSubview(const std::shared_ptr<View>& view, std::size_t index);
    // Removes the view from the arrangement; it stays a subview, as the platform's does.
    void removeArrangedSubview(const std::shared_ptr<View>& view);

    void layout() override;
    void setFrameSize(const Size& size) override;
    // Subviews added by an interface file join the arrangement.
    void didAddSubview(const std::shared_ptr<View>& subview) override;

private:
    void arrange();

    UserInterfaceLayoutOrientation m_orientation = UserInterfaceLayoutOrientation::horizontal;
    StackViewDistribution m_distribution = StackViewDistribution::fill;
    double m_spacing = 8;
    EdgeInsets m_edgeInsets;
    std::vector<std::weak_ptr<View>> m_arranged;
};

} // namespace platform
