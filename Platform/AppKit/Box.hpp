#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Color.hpp"

namespace platform {

class Coder;

// The kinds of box, with the platform's raw values.
enum class BoxType { primary = 0, separator = 2, custom = 4 };

// A container that groups its content view under an optional title, with a border and fill.
class Box : public View {
public:
    Box();
    explicit Box(const Rect& frame);
    explicit Box(const Coder& coder);

    std::string className() const override { return "Box"; }

    BoxType boxType() const { return m_boxType; }
    void setBoxType(BoxType type);
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    // Whether the title shows (above the content) or not.
    bool showsTitle() const { return m_showsTitle; }
    void setShowsTitle(bool shows);
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    Color borderColor() const { return m_borderColor; }
    void setBorderColor(Color color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    Color fillColor() const { return m_fillColor; }
    void setFillColor(Color color);
    Size contentViewMargins() const { return m_margins; }
    void setContentViewMargins(Size margins);

    // The view that holds the box's content, kept filling the box's interior.
    const std::shared_ptr<View>& contentView();
    void setContentView(const std::shared_ptr<View>& view);
    // The content area in the box's coordinates.
    Rect contentRect() const;

    void setFrameSize(const Size& size) override;
    void draw(const Rect& dirtyRect) override;

private:
    void placeContent();

    BoxType m_boxType = BoxType::primary;
    std::string m_title;
    bool m_showsTitle = false;
    bool m_transparent = false;
    Color m_borderColor = Color::grayColor();
    double m_borderWidth = 1;
    double m_cornerRadius = 0;
    Color m_fillColor = Color::clearColor();
    Size m_margins { 5, 5 };
    std::shared_ptr<View> m_contentView;
};

} // namespace platform
