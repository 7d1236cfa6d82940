/*
 * Serves a fixed set of pages from memory to web views under the fixture scheme, so no test loads
 * anything from the network. A namespace-scope initialiser sets the engine's environment and
 * registers the scheme when the program starts, before any test runs. serveFixtures then installs
 * a handler that looks each request's path up in a static table, and fixtureURL builds a page's
 * address under the "fixtures" host. The handler goes by the path alone, so a page asked for under
 * another host of the scheme, as blob-popup does, gets the same reply.
 */
#include "WebFixtures.hpp"

#include <cstdlib>
#include <map>
#include <unistd.h>

namespace platform::test {

namespace {

    // The engine's sandbox cannot run as root; only then is it turned off. No test reaches the
    // network: every page comes from the handler below.
    const bool registered = [] {
        // The sandbox is turned off only when the effective user is root; passing 0 as the last
        // argument keeps any value the environment already sets.
        if (geteuid() == 0)
            setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        // GPU use is turned off unless the environment already gives its own flags, again because
        // the last argument is 0.
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
        // Running inside a static initialiser makes the registration happen before main, and so
        // before any WebView exists.
        WebView::registerURLScheme(fixtureScheme);
        return true;
    }();

    // Built on first use, so the table never depends on the order in which static objects of
    // different files are initialised.
    const std::map<std::string, WebView::SchemeReply>& pages()
    {
        // Keys are URL paths with their leading slash. The pdf, unknown binary and svg pages are
        // types that do not contain "text"; the popup pages open second.html or the blob page when
        // their large div is clicked.
        static const std::map<std::string, WebView::SchemeReply> table {
            { "/index.html",
                { "text/html",
                    "<html><head><title>Index</title></head><body style='margin:0'>"
                    "<div id='box' style='width:120px;height:80px;background:#ff0000'></div>"
                    "<a id='next' href='second.html'>next</a></body></html>" } },
            { "/second.html", { "text/html", "<html><body style='margin:0;background:#0000ff'>second</body></html>" } },
            { "/doc.pdf", { "application/pdf", "%PDF-1.4\n%%EOF\n" } },
            { "/data.bin", { "application/x-muvola-unknown", "bytes" } },
            { "/plain.txt", { "text/plain", "plain words" } },
            { "/picture.svg",
                { "image/svg+xml",
                    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
                    "height='10'/></svg>" } },
            { "/hold", { "text/html", "", true } },
            { "/popup.html",
                { "text/html",
                    "<html><body style='margin:0'>"
                    "<div id='opener' style='width:400px;height:300px;background:#00ff00'"
                    " onclick=\"window.open('second.html')\"></div></body></html>" } },
            { "/sized-popup.html",
                { "text/html",
                    "<html><body style='margin:0'>"
                    "<div style='width:400px;height:300px;background:#00ff00'"
                    " onclick=\"window.open('second.html', '_blank', 'width=300')\"></div></body></html>" } },
            { "/small-popup.html",
                { "text/html",
                    "<html><body style='margin:0'>"
                    "<div style='width:600px;height:400px;background:#00ff00'"
                    " onclick=\"window.open('second.html', '_blank', "
                    "'width=280,height=160')\"></div></body></html>" } },
            // Opens the blob page from another origin (another host of the scheme).
            { "/blob-popup.html",
                { "text/html",
                    "<html><body style='margin:0'>"
                    "<div style='width:400px;height:300px;background:#00ff00'"
                    " onclick=\"window.open('muvtest://other/blob.html')\"></div></body></html>" } },
            { "/dialogs.html",
                { "text/html",
                    "<html><body style='margin:0'>"
                    "<input id='file' type='file' multiple style='width:400px;height:300px'"
                    " onchange=\"document.title = 'files:' + this.files.length\"></body></html>" } },
            { "/blob.html",
                { "text/html",
                    "<html><body><script>"
                    "window.blobURL = URL.createObjectURL(new Blob([new Uint8Array([80, 75, 3, 4, 0, 255])],"
                    " { type: 'application/zip' }));"
                    "document.body.dataset.blob = window.blobURL;"
                    "</script><a id='download' download='archive.zip'>zip</a>"
                    "<script>document.getElementById('download').href = window.blobURL;</script>"
                    "</body></html>" } },
        };
        return table;
    }

} // namespace

Url fixtureURL(const std::string& name)
{
    // The name goes after the fixed host unchanged, and the parse result is dereferenced
    // unchecked, so a name must form a valid URL path.
    return *Url::fromString(std::string(fixtureScheme) + "://fixtures/" + name);
}

void serveFixtures()
{
    (void)registered;
    // Only the path is matched, so any host and any query string reach the same entry.
    WebView::setURLSchemeHandler(fixtureScheme, [](const Url& url) -> std::optional<WebView::SchemeReply> {
        auto found = pages().find(url.path());
        // An unknown path answers with no reply at all.
        if (found == pages().end())
            return std::nullopt;
        return found->second;
    });
}

} // namespace platform::test
