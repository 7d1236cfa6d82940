#pragma once

#include "Platform/AppKit/Responder.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Value.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Control;
class TextField;
class View;
}

namespace WidgetGallery {

// What the gallery's widgets reported, in order, one line each ("slider 0.75", "dialog 1"); the
// program prints each line as it comes, the tests read them.
class ActionLog {
public:
    void note(std::string line);
    const std::vector<std::string>& lines() const { return m_lines; }
    // Whether a line has been noted.
    bool contains(const std::string& line) const;
    // Called with every line as it is noted.
    void setObserver(std::function<void(const std::string&)> observer) { m_observer = std::move(observer); }

private:
    std::vector<std::string> m_lines;
    std::function<void(const std::string&)> m_observer;
};

// Lays a family's widgets out from the top left in rows, each under a small caption, and keeps them
// by name for the tests.
class Sheet {
public:
    Sheet(std::shared_ptr<platform::View> content, ActionLog& log);

    // Adds `view` after the previous one, under `caption`; placed by layOut. Answers the view.
    template <class V>
    std::shared_ptr<V> add(const std::string& name, std::shared_ptr<V> view, const std::string& caption)
    {
        place(name, view, caption);
        return view;
    }
    // Names a view that lies inside a widget, for the tests; it is not placed.
    void name(const std::string& name, std::shared_ptr<platform::View> view) { m_widgets[name] = std::move(view); }
    // Starts a new row, with a heading when one is given.
    void newRow(const std::string& heading = {});
    // Places every widget at the size it has now, in rows from the top left; a widget that no longer
    // fits its row starts the next one. Run once the family has built and sized its widgets; answers
    // the height the rows take.
    double layOut();
    // Sends the control's action to the log as "<name> <value>".
    void record(const std::string& name, const std::shared_ptr<platform::Control>& control);
    // The view that has the keyboard when the window shows.
    void setFirstResponder(std::shared_ptr<platform::View> view) { m_firstResponder = std::move(view); }
    const std::shared_ptr<platform::View>& firstResponder() const { return m_firstResponder; }
    // Runs `action` when the control sends its action.
    void onAction(const std::shared_ptr<platform::Control>& control, std::function<void()> action);

    ActionLog& log() { return m_log; }
    const std::shared_ptr<platform::View>& content() const { return m_content; }
    const std::map<std::string, std::shared_ptr<platform::View>>& widgets() const { return m_widgets; }
    // Keeps objects that must live as long as the window (data sources, controllers).
    void keep(std::shared_ptr<void> object) { m_kept.push_back(std::move(object)); }

private:
    void place(const std::string& name, const std::shared_ptr<platform::View>& view, const std::string& caption);

    std::shared_ptr<platform::View> m_content;
    ActionLog& m_log;
    std::shared_ptr<platform::Responder> m_recorder;
    std::map<std::string, std::shared_ptr<platform::View>> m_widgets;
    std::vector<std::shared_ptr<void>> m_kept;
    std::shared_ptr<platform::View> m_firstResponder;
    // What was added, in order: row starts with their heading, widgets with their caption.
    struct Entry {
        bool startsRow = false;
        std::shared_ptr<platform::View> view;
        std::shared_ptr<platform::TextField> label;
    };
    std::vector<Entry> m_entries;
};

// A family: a name for the command line, a window title and size, and what fills the window.
struct Family {
    std::string name;
    std::string title;
    platform::Size size;
    std::function<void(Sheet&)> build;
};

// Every family, in the order the list shows them.
const std::vector<Family>& families();
const Family* familyNamed(const std::string& name);

// One family's dark window with its widgets.
class GalleryWindow {
public:
    // Made on the main thread, after the application; not yet shown.
    static std::unique_ptr<GalleryWindow> make(const Family& family);
    ~GalleryWindow();

    const std::shared_ptr<platform::Window>& window() const { return m_window; }
    // Shows the window key and in front at the screen's top left, cascaded from the program's windows
    // already shown, as the platform places a new window: with several galleries open, each keeps a
    // corner in sight to be clicked, also where no window manager places them.
    void show();
    ActionLog& log() { return m_log; }
    // A widget by the name the family gave it; nullptr for an unknown name.
    std::shared_ptr<platform::View> widget(const std::string& name) const;
    template <class V> std::shared_ptr<V> widgetAs(const std::string& name) const
    {
        return std::dynamic_pointer_cast<V>(widget(name));
    }
    // Every widget by name.
    const std::map<std::string, std::shared_ptr<platform::View>>& widgets() const { return m_sheet->widgets(); }
    // The window's content drawn as a person would see it, as PNG data, at `scale` pixels a point.
    std::optional<platform::Data> screenshotPNG(double scale = 2);
    // Writes that picture to a file; answers whether it was written.
    bool writeScreenshot(const std::string& path, double scale = 2);

private:
    GalleryWindow() = default;
    std::shared_ptr<platform::Window> m_window;
    ActionLog m_log;
    std::unique_ptr<Sheet> m_sheet;
};

} // namespace WidgetGallery
