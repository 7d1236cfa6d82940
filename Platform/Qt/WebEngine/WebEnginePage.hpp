#pragma once

#include "Platform/Qt/AppKit/WindowSurface.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"
#include "Platform/Qt/Graphics/PaintTypes.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::qt {

// How a navigation came about, as the engine tells it.
enum class WebEngineNavigationType { linkClicked, typed, formSubmitted, backForward, reload, redirect, other };

// A response the page is about to show or was offered as a download.
struct WebEngineResponse {
    std::string url;
    std::string mimeType;
    // The server's name for the file, else the URL's last path component, else "Unknown".
    std::string suggestedFilename;
    // Offered as a download (the page never shows it) rather than already shown in the main frame.
    bool isDownload = false;
};

// A page's request for a new window; a zero size is a size the page did not give.
struct WebEngineNewWindow {
    std::string url;
    double x = 0, y = 0, width = 0, height = 0;
    bool userInitiated = false;
};

class WebEnginePage;

// What a page reports to the web view it belongs to. Main thread only.
class WebEnginePageClient {
public:
    virtual ~WebEnginePageClient() = default;
    virtual void pageLoadStarted() = 0;
    virtual void pageLoadProgress(double fraction) = 0;
    virtual void pageLoadCommitted() = 0;
    virtual void pageLoadFinished(bool ok, const std::string& errorText) = 0;
    virtual void pageLoadTimedOut() = 0;
    virtual void pageUrlChanged(const std::string& url) = 0;
    // Answers whether the navigation may go ahead.
    virtual bool pageAcceptNavigation(const std::string& url, WebEngineNavigationType type, bool isMainFrame) = 0;
    // Answers whether the response may be shown; a download is cancelled in any case, a shown document
    // that is refused is taken down again.
    virtual bool pageDecideResponse(const WebEngineResponse& response) = 0;
    // The page to open the new window in, or nullptr to refuse it.
    virtual WebEnginePage* pageCreateWindow(const WebEngineNewWindow& request) = 0;
    virtual void pageCloseRequested() = 0;
    // The page waits until `done` runs.
    virtual void pageAlert(const std::string& message, std::function<void()> done) = 0;
    virtual void pageConfirm(const std::string& message, std::function<void(bool)> done) = 0;
    // Paths chosen, or nothing for a cancelled choice.
    // A key pressed while the page has the keyboard, offered first to the window as a key
    // equivalent; true when the window used it (the page then never sees it).
    virtual bool pageKeyEquivalent(const SurfaceEvent& event) = 0;
    virtual void pageChooseFiles(
        bool allowsMultiple, bool allowsDirectories, std::function<void(std::optional<std::vector<std::string>>)> done)
        = 0;
};

// A user script: its source, when it runs and in which frames.
struct WebEngineUserScript {
    std::string source;
    bool atDocumentEnd = true;
    bool mainFrameOnly = false;
};

// One browser page of the engine, kept by a web view for its whole life, and the native view that
// shows it while the web view is in a window with a surface. PDF viewer and plug-ins are off, unknown
// URL schemes are not handed to the system, and the navigation and response policies, new windows,
// JavaScript dialogs and file choosers go through the client. Main thread only.
class WebEnginePage {
public:
    // Makes the application object first when needed.
    static std::unique_ptr<WebEnginePage> make(WebEnginePageClient& client);
    virtual ~WebEnginePage() = default;

    // Loads a URL; a positive time-out stops the load and reports it when it has not finished by then.
    virtual void load(const std::string& url, double timeoutSeconds) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual std::string url() const = 0;
    virtual std::string title() const = 0;
    // The URL of the current item of the history; empty when there is none.
    virtual std::string currentHistoryUrl() const = 0;
    virtual bool isLoading() const = 0;
    virtual void setZoomFactor(double factor) = 0;
    virtual double zoomFactor() const = 0;
    virtual void setBackgroundColor(const Rgba& color) = 0;
    virtual void setUserScripts(const std::vector<WebEngineUserScript>& scripts) = 0;
    // Script sources of the main world in use now (for checks).
    virtual std::vector<std::string> userScriptSources() const = 0;
    // The engine's user agent followed by " " and the name; an empty name gives the engine's own.
    virtual void setApplicationNameForUserAgent(const std::string& name) = 0;
    virtual std::string userAgent() const = 0;

    // Runs a script in the page's own world (isolated = false) or in ours; the result as JSON text,
    // nothing when the script gave no value the engine can hand back.
    virtual void runJavaScript(
        const std::string& source, bool isolated, std::function<void(std::optional<std::string>)> done)
        = 0;
    // Runs `body` as the body of an asynchronous function in our isolated world, the members of the
    // JSON object `argumentsJson` bound to parameters of their names; `done` gets (true, result as
    // JSON) when its promise settles with a value and (false, message) when it is rejected or the page
    // goes away first.
    virtual void callAsyncJavaScript(
        const std::string& body, const std::string& argumentsJson, std::function<void(bool, std::string)> done)
        = 0;

    // Shows the page over a rectangle of a surface (points, from its top-left corner); nullptr takes it off.
    virtual void attach(WindowSurface* surface) = 0;
    virtual bool isAttached() const = 0;
    virtual void setGeometry(double x, double y, double width, double height) = 0;
    virtual void setVisible(bool visible) = 0;
    // What the native view shows now; a null bitmap when it is not attached.
    virtual Bitmap grab() const = 0;
};

// Serves URLs of one scheme to every page: (MIME type, body) for an answer; nothing fails the
// request; `hold` keeps it unanswered until the page gives up.
struct WebEngineSchemeReply {
    std::string mimeType;
    std::string body;
    bool hold = false;
};
using WebEngineSchemeHandler = std::function<std::optional<WebEngineSchemeReply>(const std::string& url)>;

// Makes a scheme known to the engine; must run before the first page or application object exists.
void registerWebEngineScheme(const std::string& scheme);
// Serves the scheme's URLs with the handler (replacing an earlier one).
void setWebEngineSchemeHandler(const std::string& scheme, WebEngineSchemeHandler handler);

} // namespace platform::qt
