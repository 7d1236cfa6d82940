#include "Platform/AppKit/ModalRunner.hpp"

#include "Platform/AppKit/Alert.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/SavePanel.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Qt/AppKit/FileDialog.hpp"

namespace platform {

ModalResponse ModalRunner::runAlert(Alert& alert)
{
    auto window = alert.window();
    const auto response = Application::shared()->runModalForWindow(window);
    window->orderOut();
    return response;
}

ModalResponse ModalRunner::runPanel(SavePanel& panel)
{
    qt::FileDialogRequest request;
    request.save = !panel.isOpenPanel();
    request.title = panel.title().empty() ? panel.message() : panel.title();
    if (panel.directoryURL())
        request.directory = panel.directoryURL()->path();
    request.proposedName = panel.nameFieldStringValue();
    request.extensions = panel.allowedFileTypes();
    request.showsHidden = panel.showsHiddenFiles();
    request.acceptLabel = panel.prompt();
    // The panel opens from the window the person works in and takes its look.
    auto application = Application::shared();
    const auto key = application->keyWindow();
    const auto look = key ? key->effectiveAppearance() : application->effectiveAppearance();
    request.dark = look && look->isDark();
    if (panel.isOpenPanel()) {
        const auto& open = static_cast<const OpenPanel&>(panel);
        request.chooseFiles = open.canChooseFiles();
        request.chooseDirectories = open.canChooseDirectories();
        request.multipleSelection = open.allowsMultipleSelection();
    }
    auto paths = qt::runFileDialog(request);
    // The toolkit's dialog is no window of ours: where no window manager gives the keyboard on as it
    // closes, the keyboard stays where the dialog left it (the root window), and the window the person
    // worked in takes no key until a click.
    if (key && key->isVisible() && !Window::windowManagerRuns())
        key->makeKeyWindow();
    if (!paths)
        return ModalResponse::cancel;
    std::vector<Url> urls;
    for (const auto& path : *paths)
        urls.push_back(Url::fileURLWithPath(path));
    panel.setChosenURLs(std::move(urls));
    return ModalResponse::OK;
}

std::shared_ptr<ModalRunner> ModalRunner::makeDefault()
{
    return std::make_shared<ModalRunner>();
}

} // namespace platform
