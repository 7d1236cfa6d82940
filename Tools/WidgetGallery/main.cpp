// The widget gallery, run by hand:
//     WidgetGallery --list                       the families, one a line
//     WidgetGallery --family NAME                shows that family's window until it is closed
//     WidgetGallery --family NAME --screenshot FILE
//                                                writes the family's window as a PNG and quits
// Without --family every family's window is shown, cascaded from the top left of the screen. What the
// widgets report is printed, a line each.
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

int usage()
{
    std::cerr << "usage: WidgetGallery [--list] [--family NAME [--screenshot FILE.png]]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string family;
    std::string screenshot;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--list")
            list = true;
        else if (argument == "--family" && i + 1 < argc)
            family = argv[++i];
        else if (argument == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else
            return usage();
    }
    if (list) {
        for (const auto& f : WidgetGallery::families())
            std::cout << f.name << "\t" << f.title << "\n";
        return 0;
    }
    std::vector<const WidgetGallery::Family*> chosen;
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

    auto application = Application::shared();
    VURIV::registerClasses();
    std::vector<std::unique_ptr<WidgetGallery::GalleryWindow>> windows;
    for (auto* f : chosen) {
        auto gallery = WidgetGallery::GalleryWindow::make(*f);
        gallery->log().setObserver(
            [name = f->name](const std::string& line) { std::cout << name << ": " << line << std::endl; });
        windows.push_back(std::move(gallery));
    }
    if (!screenshot.empty()) {
        if (!windows.front()->writeScreenshot(screenshot)) {
            std::cerr << "WidgetGallery: could not write " << screenshot << "\n";
            return 1;
        }
        return 0;
    }
    // The gallery ends when its last window closes.
    std::size_t open = windows.size();
    std::vector<std::shared_ptr<void>> observers;
    for (auto& gallery : windows) {
        observers.push_back(NotificationCenter::defaultCenter()->addObserver(
            WindowNotification::willClose, gallery->window().get(), nullptr, [&open, application](const Notification&) {
                if (--open == 0)
                    application->stop();
            }));
        gallery->show();
    }
    application->run();
    return 0;
}
