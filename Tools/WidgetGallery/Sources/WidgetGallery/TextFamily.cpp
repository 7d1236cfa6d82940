// The text family: the platform's text and search fields (with text, with a placeholder, disabled,
// focused) and the library's text fields, combo box and text views.
#include "WidgetGallery/Families.hpp"

#include "VURIV/Controls/TextFields/DoubleClickTextField.hpp"
#include "VURIV/Controls/TextFields/EditableTextField.hpp"
#include "VURIV/Controls/TextFields/MUVComboBox.hpp"
#include "VURIV/Controls/TextFields/MUVTextField.hpp"
#include "VURIV/Controls/TextFields/RecentMenuSearchField.hpp"
#include "VURIV/Controls/TextFields/TempoTextField.hpp"
#include "VURIV/Controls/TextFields/ToolTipTextField.hpp"
#include "VURIV/Controls/TextViews/KeywordTextView.hpp"
#include "VURIV/Controls/TextViews/MUVTextView.hpp"

#include "Platform/AppKit/SearchField.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Graphics/Font.hpp"

#include <utility>

using namespace platform;
using namespace VURIV;

namespace WidgetGallery {

namespace {

    // An edit is reported as "<name> <text>" when it ends, by Return, Tab or a click elsewhere.
    void reportEdits(Sheet& sheet, const std::string& name, const std::shared_ptr<TextField>& field)
    {
        field->textFieldCell().setSendsActionOnEndEditing(true);
        // The name is the same one given to sheet.add at every call, so a report starts with the
        // field's own name in the sheet.
        sheet.record(name, field);
    }

    // A text view reports its edit once it ends, when the view gives up the keyboard, as a text field
    // does: a report per keystroke would flood the report while one types.
    template <class Base> class EditReportingTextView : public Base {
    public:
        EditReportingTextView(const Rect& frame, std::string name, ActionLog& log)
            : Base(frame)
            , m_name(std::move(name))
            , m_log(log)
        {
            // The handler only marks an edit and does not report it; the view keeps the handler,
            // so the captured this lives as long as the handler does.
            this->setTextDidChangeHandler([this](TextView&) { m_edited = true; });
        }
        bool resignFirstResponder() override
        {
            // The base decides whether the keyboard leaves; if it refuses, nothing is reported and
            // the mark stays, so the edit is reported when the view does let go.
            const bool resigned = Base::resignFirstResponder();
            // std::exchange reads the mark and clears it in one step: typing, then leaving gives
            // one report, and leaving again without typing gives none.
            if (resigned && std::exchange(m_edited, false))
                m_log.note(m_name + " " + this->string());
            return resigned;
        }

    private:
        std::string m_name;
        ActionLog& m_log;
        // False at the start, so a view that takes and loses the keyboard without being typed in
        // reports nothing.
        bool m_edited = false;
    };

} // namespace

void buildText(Sheet& sheet)
{
    sheet.newRow("Platform text fields");
    // Each row gives one platform field's name, caption, text, placeholder and whether it takes
    // input.
    struct Field {
        const char* name;
        const char* caption;
        const char* text;
        const char* placeholder;
        bool enabled;
    };
    const Field fields[] = {
        { "field", "text", "Kick drum", "", true },
        { "fieldPlaceholder", "placeholder", "", "Search for sounds", true },
        { "fieldDisabled", "disabled", "Kick drum", "", false },
        { "fieldPlaceholderDisabled", "disabled placeholder", "", "Search for sounds", false },
    };
    // All four fields share a size and a 12-point system font, so the only differences are text,
    // placeholder and enabled state.
    for (const auto& f : fields) {
        auto field = sheet.add(f.name, std::make_shared<TextField>(Rect(0, 0, 170, 22)), f.caption);
        field->setFont(Font::systemFontOfSize(12));
        field->setStringValue(f.text);
        field->setPlaceholderString(f.placeholder);
        field->setEnabled(f.enabled);
        reportEdits(sheet, f.name, field);
    }
    auto search = sheet.add("searchField", std::make_shared<SearchField>(Rect(0, 0, 200, 22)), "search field");
    search->setPlaceholderString("Search");
    // The search field starts empty and shows only its placeholder.
    reportEdits(sheet, "searchField", search);
    auto searchOff = sheet.add("searchFieldDisabled", std::make_shared<SearchField>(Rect(0, 0, 200, 22)), "disabled");
    searchOff->setStringValue("808");
    // The disabled search field is not passed to reportEdits, since it cannot be edited.
    searchOff->setEnabled(false);

    sheet.newRow("Library text fields");
    auto quiet = sheet.add("muvTextField", MUVTextField::make(Rect(0, 0, 200, 24)), "product field");
    quiet->setStringValue("Kick");
    // The library field wraps a platform text field, and it is that inner field whose edits are
    // reported.
    reportEdits(sheet, "muvTextField", quiet->textField());
    auto focused = sheet.add("muvTextFieldFocused", MUVTextField::make(Rect(0, 0, 200, 24)), "focused look");
    focused->setStringValue("Snare");
    // The field is drawn in its focused look without taking the keyboard.
    focused->setIsFocused(true);
    reportEdits(sheet, "muvTextFieldFocused", focused->textField());
    auto centred
        = sheet.add("centredField", std::make_shared<VerticallyCenteredTextField>(Rect(0, 0, 140, 30)), "centred");
    centred->setStringValue("Centred text");
    // These library fields go straight to reportEdits, which takes a platform text field, so each
    // is one.
    reportEdits(sheet, "centredField", centred);
    auto doubleClick
        = sheet.add("doubleClickField", std::make_shared<DoubleClickTextField>(Rect(0, 0, 140, 22)), "double-click");
    doubleClick->setStringValue("Double-click me");
    reportEdits(sheet, "doubleClickField", doubleClick);
    auto editable = sheet.add("editableField", std::make_shared<EditableTextField>(Rect(0, 0, 140, 22)), "editable");
    editable->setStringValue("Rename me");
    reportEdits(sheet, "editableField", editable);
    auto tempo = sheet.add("tempoField", std::make_shared<TempoTextField>(Rect(0, 0, 100, 22)), "tempo");
    // The tempo field starts with a fractional value, 120.5.
    tempo->setStringValue("120.5");
    reportEdits(sheet, "tempoField", tempo);
    auto recent
        = sheet.add("recentSearch", std::make_shared<RecentMenuSearchField>(Rect(0, 0, 200, 22)), "recent search");
    recent->setPlaceholderString("Search sounds");
    reportEdits(sheet, "recentSearch", recent);
    auto combo = sheet.add("comboBox", std::make_shared<MUVComboBox>(Rect(0, 0, 150, 24)), "combo box");
    // The combo box's items are object values that wrap strings.
    combo->addItemsWithObjectValues({ Value(std::string("Drums")), Value(std::string("Bass")) });
    combo->selectItem("bass", true);
    reportEdits(sheet, "comboBox", combo);

    sheet.newRow("Text views");
    // Text views report for themselves through the wrapper above, so they take the sheet's log and
    // are not recorded.
    auto textView = sheet.add("textView",
        std::make_shared<EditReportingTextView<MUVTextView>>(Rect(0, 0, 220, 90), "textView", sheet.log()),
        "text view");
    textView->setPlaceholderString(std::string("Describe the cue"));
    auto keywords = sheet.add("keywordView",
        std::make_shared<EditReportingTextView<KeywordTextView>>(Rect(0, 0, 220, 90), "keywordView", sheet.log()),
        "keywords");
    // The keyword view starts with three comma-separated words.
    keywords->setString("drums, kick, 808");
}

} // namespace WidgetGallery
