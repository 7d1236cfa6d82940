#pragma once

#include "Platform/AppKit/View.hpp"

#include <any>
#include <memory>

namespace platform {

class ImageView;
class TextField;

// Whether a cell is drawn on a plain or an emphasized (selected) background.
enum class BackgroundStyle { normal = 0, emphasized = 1, raised = 2, lowered = 3 };

// The usual cell view of a view-based table: an optional text field and image view (outlets of an
// interface file, or set in code) and the value the table gives the cell.
class TableCellView : public View {
public:
    TableCellView();
    explicit TableCellView(const Rect& frame);
    explicit TableCellView(const Coder& coder);

    std::string className() const override { return "TableCellView"; }

    const std::shared_ptr<TextField>& textField() const { return m_textField; }
    void setTextField(std::shared_ptr<TextField> field);
    const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }
    void setImageView(std::shared_ptr<ImageView> view) { m_imageView = std::move(view); }
    const std::any& objectValue() const { return m_objectValue; }
    void setObjectValue(std::any value) { m_objectValue = std::move(value); }
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    // Also tells the text field: on the emphasized style its label text draws white.
    virtual void setBackgroundStyle(BackgroundStyle style);

    bool setOutlet(const std::string& name, const OutletValue& value) override;

private:
    void applyBackgroundStyle();

    std::shared_ptr<TextField> m_textField;
    std::shared_ptr<ImageView> m_imageView;
    std::any m_objectValue;
    BackgroundStyle m_backgroundStyle = BackgroundStyle::normal;
};

} // namespace platform
