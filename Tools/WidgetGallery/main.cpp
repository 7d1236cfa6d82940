// The widget gallery, run by hand: each family of the library's and the platform's widgets in a window
// of its own, what they report printed a line each. How it is called: `help` below, printed by --help.
#include "WidgetGallery/Gallery.hpp"

#include "VURIV/InterfaceClasses.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Shared by usage() and help(), so the two always show the same synopsis.
const char usageLine[] = "usage: WidgetGallery [--list] [--family NAME [--screenshot FILE.png]] [--help]\n";

// A wrong option or a missing value goes to standard error with status 2, the status help()
// documents for it.
int usage()
{
    std::cerr << usageLine;
    return 2;
}

int help()
{
    std::cout << "WidgetGallery: the widgets of the library and of the platform, a family to a window in the dark\n"
                 "look, to try by hand with the mouse and the keyboard. What the widgets report (clicks, values,\n"
                 "choices) is printed on standard output, a line each, after the family's name.\n\n"
              << usageLine
              << "\n"
                 "  --list                 prints the families, one a line: the name, a tab, the title\n"
                 "  --family NAME          shows only that family's window, until it is closed\n"
                 "  --screenshot FILE.png  with --family: writes the family's window as a PNG and quits\n"
                 "  --help                 prints this\n\n"
                 "Without --family every family's window is shown, cascaded from the top left of the screen.\n\n"
                 "Families:\n";
    // Pads each name to 12 columns so titles line up, but a name of 12 or more characters gets a
    // single space: "views" gets 7 spaces.
    for (const auto& f : WidgetGallery::families())
        std::cout << "  " << f.name << std::string(f.name.size() < 12 ? 12 - f.name.size() : 1, ' ') << f.title << "\n";
    std::cout << "\nExit status: 0 when done; 1 when the screenshot cannot be written; 2 for a wrong option or\n"
                 "family name.\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string family;
    std::string screenshot;
    bool list = false;
    // --help wins wherever it appears, even after a bad option. --family or --screenshot as the
    // last argument fails the `i + 1 < argc` test and falls through to usage(). A repeated option
    // keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h")
            return help();
        if (argument == "--list")
            list = true;
        else if (argument == "--family" && i + 1 < argc)
            family = argv[++i];
        else if (argument == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else
            return usage();
    }
    // --list is answered before any family check or Application setup, so it overrides --family
    // and --screenshot.
    if (list) {
        for (const auto& f : WidgetGallery::families())
            std::cout << f.name << "\t" << f.title << "\n";
        return 0;
    }
    std::vector<const WidgetGallery::Family*> chosen;
    // A screenshot needs one chosen family, because only the first window is written below.
    if (family.empty()) {
        if (!screenshot.empty())
            return usage();
        for (const auto& f : WidgetGallery::families())
            chosen.push_back(&f);
    } else if (auto* f = WidgetGallery::familyNamed(family)) {
        chosen.push_back(f);
    } else {
        std::cerr << "WidgetGallery: no family named \"" << family << "\" (see --list)\n";
        return 2;
    }

    // The shared application and the class registration come before any GalleryWindow::make, in
    // the same order the tests use.
    auto application = Application::shared();
    VURIV::registerClasses();
    std::vector<std::unique_ptr<WidgetGallery::GalleryWindow>> windows;
    for (auto* f : chosen) {
        auto gallery = WidgetGallery::GalleryWindow::make(*f);
        // std::endl flushes each line, so reports appear as they happen even when output is piped.
        gallery->log().setObserver(
            [name = f->name](const std::string& line) { std::cout << name << ": " << line << std::endl; });
        windows.push_back(std::move(gallery));
    }
    // Here `windows` holds exactly one gallery. It is written without being shown and without
    // running the event loop.
    if (!screenshot.empty()) {
        if (!windows.front()->writeScreenshot(screenshot)) {
            std::cerr << "WidgetGallery: could not write " << screenshot << "\n";
            return 1;
        }
        return 0;
    }
    // The gallery ends when its last window closes.
    std::size_t open = windows.size();
    // Holds the tokens addObserver returns for as long as the event loop runs.
    std::vector<std::shared_ptr<void>> observers;
    for (auto& gallery : windows) {
        observers.push_back(NotificationCenter::defaultCenter()->addObserver(
            WindowNotification::willClose, gallery->window().get(), nullptr, [&open, application](const Notification&) {
                if (--open == 0)
                    application->stop();
            }));
        gallery->show();
    }
    // Blocks until stop() is called from the last close.
    application->run();
    return 0;
}
