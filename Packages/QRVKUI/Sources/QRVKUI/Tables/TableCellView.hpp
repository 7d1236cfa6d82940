#pragma once

#include "Platform/AppKit/TableCellView.hpp"
#include "Platform/Graphics/CGImage.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Font.hpp"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Layer;
}

namespace QRVKUI {

// A text cell that makes its own borderless label.
class TableCellView : public platform::TableCellView {
public:
    static constexpr platform::Size defaultSize { 200, 24 };

    TableCellView();
    explicit TableCellView(const platform::Rect& frame);
    explicit TableCellView(const platform::Coder& coder);

    std::string className() const override { return "QRVKUI.TableCellView"; }

    virtual const std::shared_ptr<platform::Font>& font() const { return m_font; }
    virtual platform::Color textColor() const { return m_textColor; }
    // A label as large as the text, added and made the cell's text field. It starts 4 in, where a
    // row's rounded selection fill starts, in the middle of the cell's height, whatever size the
    // cell takes later.
    virtual void createTextField(const std::string& stringValue);

    void setFrameSize(const platform::Size& size) override;

private:
    void placeTextField();

    std::shared_ptr<platform::Font> m_font;
    bool m_placesTextField = false;
    platform::Color m_textColor = platform::Color::secondaryLabelColor();
};

// An image at the left beside a line of text, laid out by hand whenever the cell's size changes.
class ImageTableCellView : public platform::TableCellView {
public:
    static constexpr platform::Size defaultSize { 200, 24 };

    ImageTableCellView(std::optional<std::string> text, std::shared_ptr<platform::Font> font,
        std::optional<platform::Color> textColor, platform::CGImageRef image, std::optional<platform::Size> size);
    explicit ImageTableCellView(const platform::Rect& frame);
    explicit ImageTableCellView(const platform::Coder& coder);
    // The cell with its text field and image layer made at once.
    static std::shared_ptr<ImageTableCellView> make(std::optional<std::string> text,
        std::shared_ptr<platform::Font> font, std::optional<platform::Color> textColor, platform::CGImageRef image,
        std::optional<platform::Size> size);

    std::string className() const override { return "QRVKUI.ImageTableCellView"; }

    virtual const platform::CGImageRef& image() const { return m_image; }
    virtual const std::optional<std::string>& text() const { return m_text; }
    virtual const std::shared_ptr<platform::Font>& font() const { return m_font; }
    virtual platform::Color textColor() const { return m_textColor; }

    void setFrameSize(const platform::Size& size) override;
    void viewWillMoveToSuperview(const std::shared_ptr<platform::View>& superview) override;

private:
    // Makes the text field and image layer; runs once the cell is shared (subviews need that).
    void initialize();
    void relayout();

    platform::CGImageRef m_image;
    std::optional<std::string> m_text;
    std::shared_ptr<platform::Font> m_font;
    platform::Color m_textColor = platform::Color::secondaryLabelColor();
    double m_padding = 5;
    platform::Size m_imageSize { 24, 24 };
    std::shared_ptr<platform::Layer> m_imageLayer;
    bool m_initialized = false;
};

} // namespace QRVKUI
