#pragma once

#include "Platform/AppKit/TableCellView.hpp"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Font;
class Image;
class Layer;
} // namespace platform

namespace VURIV {

// A cell with an optional square image at its leading edge and an optional one-line label, built
// once from the values given when it is made. Main thread only.
class TableImageCell : public platform::TableCellView {
public:
    // 200 wide, the table row height tall; fixed on first use.
    static platform::Size defaultSize();

    // The image is a square of 0.75 × the cell's height. Cells are made with make() (or decode()
    // for interface files), which set them up once they are shared.
    static std::shared_ptr<TableImageCell> make(std::string text, std::shared_ptr<platform::Font> font = nullptr,
        std::shared_ptr<platform::Image> image = nullptr, std::optional<platform::Size> size = std::nullopt);
    static std::shared_ptr<TableImageCell> make(const platform::Rect& frame);
    static std::shared_ptr<TableImageCell> decode(const platform::Coder& coder);
    explicit TableImageCell(const platform::Rect& frame);
    explicit TableImageCell(const platform::Coder& coder);

    std::string className() const override { return "VURIV.TableImageCell"; }

    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    const std::string& text() const { return m_text; }
    const std::shared_ptr<platform::Font>& font() const { return m_font; }
    const std::shared_ptr<platform::Layer>& imageLayer() const { return m_imageLayer; }

    void setFrameSize(const platform::Size& size) override;

private:
    void initialize();
    void relayout();

    std::shared_ptr<platform::Image> m_image;
    std::string m_text;
    std::shared_ptr<platform::Font> m_font;
    double m_padding = 5.0;
    platform::Size m_imageSize { 20, 20 };
    std::shared_ptr<platform::Layer> m_imageLayer;
};

} // namespace VURIV
