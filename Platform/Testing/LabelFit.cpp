/*
 * Walks the view tree depth first from `root`, skipping each hidden view together with everything
 * below it. Each visible, non-editable text field with non-empty text, no truncating line-break
 * mode and no wrapping has the size its text needs in its title attributes compared with the title
 * rectangle its cell gives for the field's bounds. A description of each misfit is appended in
 * tree order.
 */
#include "Platform/Testing/LabelFit.hpp"

#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <sstream>

namespace platform::test {

namespace {

    bool truncates(LineBreakMode mode)
    {
        return mode == LineBreakMode::byTruncatingHead || mode == LineBreakMode::byTruncatingTail
            || mode == LineBreakMode::byTruncatingMiddle;
    }

    void collect(const View& view, std::vector<std::string>& out)
    {
        // Returning before the recursion leaves the whole subtree of a hidden view unvisited.
        if (view.isHidden())
            return;
        if (auto* field = dynamic_cast<const TextField*>(&view); field && !field->isEditable()) {
            const auto& cell = *field->cell();
            const std::string text = field->stringValue();
            const auto attributes = cell.titleAttributes();
            const bool wrapsLines = !cell.usesSingleLineMode() && cell.wraps();
            if (!text.empty() && !truncates(attributes.lineBreakMode) && !wrapsLines) {
                const Size needed = sizeWithAttributes(text, attributes);
                // Height gets one point of slack and width none: a rectangle 16 high passes text
                // needing 17 but reports text needing 17.5.
                const Rect has = field->textFieldCell().titleRectForBounds(field->bounds());
                // The line's height reaches a little below the lowest descender: a pixel less of it
                // cuts nothing of the text.
                if (needed.width > has.width() || needed.height > has.height() + 1) {
                    std::ostringstream line;
                    line << '"' << text << "\" needs " << needed.width << " x " << needed.height << ", has "
                         << has.width() << " x " << has.height();
                    out.push_back(line.str());
                }
            }
        }
        // Every visible view is descended into, editable fields and labels included.
        for (const auto& subview : view.subviews())
            collect(*subview, out);
    }

} // namespace

std::vector<std::string> labelsCutShort(const View& root)
{
    std::vector<std::string> out;
    collect(root, out);
    return out;
}

} // namespace platform::test
