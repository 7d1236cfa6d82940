#pragma once

#include "VURIV/Controls/TextViews/MUVTextView.hpp"

#include <memory>

namespace VURIV {

// Posted by nothing in the library: the name keyword editors use for the end of an edit.
const std::string& textDidEndEditingNotification();

// A text view for keywords: small white text, continuous spell checking (the flag only), a dark
// context menu in the small system font, and clicks that also reach the next responder. Main
// thread only.
class KeywordTextView : public MUVTextView {
public:
    explicit KeywordTextView(const platform::Rect& frame = {});
    explicit KeywordTextView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.KeywordTextView"; }

    // Makes the context menu a new empty dark menu again.
    void awakeFromNib() override;
    // Pops up the view's menu, when it has one, instead of the platform's handling.
    void rightMouseDown(const platform::Event& event) override;
    // The base's handling, then the next responder's, then the view becomes first responder.
    void mouseDown(const platform::Event& event) override;

private:
    void initialize();
    void popUpMenu(const platform::Event* event, platform::Point pointInView);
};

} // namespace VURIV
