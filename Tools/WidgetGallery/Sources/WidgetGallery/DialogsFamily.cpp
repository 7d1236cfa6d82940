// The dialogs family: buttons that show the library's dialogs as sheets of the gallery window (and the
// confirmation alert, modal for the application); each answer goes to the log.
#include "WidgetGallery/Families.hpp"

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Windows/Dialogs/ConfirmDialog.hpp"
#include "VURIV/Windows/Dialogs/ErrorDialog.hpp"
#include "VURIV/Windows/Dialogs/ResponseOptionSetDialog.hpp"

#include "Platform/AppKit/Alert.hpp"
#include "Platform/AppKit/Button.hpp"

using namespace platform;
using namespace VURIV;

namespace WidgetGallery {

namespace {

    // Adds a 180 by 26 gradient button with an empty caption; place draws no label for an empty
    // caption. The button is returned so the caller can give it a closure.
    std::shared_ptr<GradientButton> opener(Sheet& sheet, const std::string& name, const std::string& title)
    {
        auto button = sheet.add(name, std::make_shared<GradientButton>(title), "");
        button->setFrameSize({ 180, 26 });
        return button;
    }

} // namespace

void buildDialogs(Sheet& sheet)
{
    sheet.newRow("Sheets of this window");
    auto& log = sheet.log();
    // Captured weakly because the closures that use it are held by targets the sheet keeps, and
    // the sheet also holds the content view.
    std::weak_ptr<View> content = sheet.content();
    // Asked at click time, not while building. It answers nullptr once the content is gone or is
    // not in a window.
    auto parentWindow = [content] {
        auto view = content.lock();
        return view ? view->window() : nullptr;
    };

    // The sheet keeps the dialog so it lives as long as the window; the opener's closure also
    // holds it.
    auto options = ResponseOptionSetDialog::make();
    sheet.keep(options);
    options->setString("Replace the markers of the take when it is moved?");
    options->setImage(nullptr);
    options->setOption(MUVBase::ResponseOptionSet::always);
    options->setConfirmString("Replace");
    // The buttons answer Return and Escape once their titles are set.
    options->setCancelString(std::nullopt);
    sheet.onAction(opener(sheet, "showResponseOptions", "Response options..."), [options, parentWindow, &log] {
        // With no parent window nothing is shown and nothing is logged.
        if (auto parent = parentWindow())
            parent->beginSheet(options->window(),
                [&log](ModalResponse code) { log.note("responseOptions " + std::to_string(code.rawValue)); });
    });

    sheet.onAction(opener(sheet, "showError", "Error..."), [parentWindow, &log] {
        // parentWindow() may be nullptr here; what happens then is left to ErrorDialog::show. The
        // answer is logged as "error <code>".
        ErrorDialog::show("Could not bounce", "The disk is full: 0 bytes left on the volume.",
            ConfirmDialog::Style::okCancel, nullptr, parentWindow(), std::nullopt, false,
            [&log](ModalResponse code) { log.note("error " + std::to_string(code.rawValue)); });
    });

    auto alert = Alert::make();
    sheet.keep(alert);
    alert->setMessageText("Replace the take?");
    alert->setInformativeText("The recording on this lane is replaced.");
    // The buttons are added in this order, Replace first, and the response code passed to the
    // handler is logged as it comes.
    alert->addButtonWithTitle("Replace");
    alert->addButtonWithTitle("Cancel");
    sheet.onAction(opener(sheet, "showAlert", "Alert sheet..."), [alert, parentWindow, &log] {
        if (auto parent = parentWindow())
            alert->beginSheetModalForWindow(
                parent, [&log](ModalResponse code) { log.note("alert " + std::to_string(code.rawValue)); });
    });

    sheet.newRow("Modal for the application");
    sheet.onAction(opener(sheet, "showConfirm", "Confirmation..."), [&log] {
        // runModal returns only once the dialog is answered, so the log line is written right
        // after, in the same click.
        const auto code = ConfirmDialog::runModal("Replace the take?", "The recording on this lane is replaced.",
            ConfirmDialog::Style::yesNoCancel, AlertStyle::warning);
        log.note("confirm " + std::to_string(code.rawValue));
    });
}

} // namespace WidgetGallery
