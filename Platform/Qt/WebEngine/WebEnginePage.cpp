/*
 * Implements WebEnginePage on Qt WebEngine. PageImpl owns an EnginePage made in one shared
 * profile, forwards the engine's signals and policy callbacks to a WebEnginePageClient, and shows
 * the page in a QWebEngineView under a window surface once attached. Asynchronous script calls run
 * in the application world and report back through a web-channel Bridge object, which an injected
 * script offers as a promise; settle finds the waiting callback by call id. Process-wide maps
 * route downloads to their page, close every page before the profile is deleted, and own the
 * custom scheme handlers. Alerts, confirms and file choices wait in a nested event loop through
 * waitFor.
 */
#include "Platform/Qt/WebEngine/WebEnginePage.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Qt/AppKit/Detail/KeyEventConversion.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"
#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <map>

namespace platform::qt {

namespace {

    QString toQString(const std::string& text)
    {
        return QString::fromStdString(text);
    }
    std::string toStd(const QString& text)
    {
        return text.toStdString();
    }

    // NSURLResponse's rule: the server's name, else the URL's last path component, else "Unknown".
    std::string suggestedName(const QString& engineName, const QUrl& url)
    {
        const QString last = url.fileName();
        // The engine's name is kept unless it is the generic "download" that differs from the
        // URL's last component: "download" with a URL ending in report.pdf gives "report.pdf",
        // with a URL ending in /download gives "download", and both empty give "Unknown".
        if (!engineName.isEmpty() && (engineName != QLatin1String("download") || last == engineName))
            return toStd(engineName);
        return last.isEmpty() ? std::string("Unknown") : toStd(last);
    }

    class SchemeHandler final : public QWebEngineUrlSchemeHandler {
    public:
        explicit SchemeHandler(WebEngineSchemeHandler handler)
            : m_handler(std::move(handler))
        {
        }
        void requestStarted(QWebEngineUrlRequestJob* job) override
        {
            // The handler gets the full request URL; no handler or no reply fails the job as not
            // found.
            auto reply = m_handler ? m_handler(toStd(job->requestUrl().toString())) : std::nullopt;
            if (!reply) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            // A held reply gets neither an answer nor a failure here.
            if (reply->hold)
                return;
            // The body is copied into a buffer parented to the job, so the buffer is deleted with
            // the job.
            auto* buffer = new QBuffer(job);
            buffer->setData(QByteArray::fromStdString(reply->body));
            buffer->open(QIODevice::ReadOnly);
            job->reply(QByteArray::fromStdString(reply->mimeType), buffer);
        }

    private:
        WebEngineSchemeHandler m_handler;
    };

    class PageImpl;
    // Maps each engine page to its PageImpl; entries are added in the PageImpl constructor and
    // erased in close, and downloadRequested and closeLivePages look pages up here.
    std::map<QWebEnginePage*, PageImpl*>& livePages()
    {
        static std::map<QWebEnginePage*, PageImpl*> pages;
        return pages;
    }

    // Owns the handlers by scheme name; the profile holds only raw pointers to them, so a handler
    // is removed from the profile before it is replaced or the profile is deleted.
    std::map<QByteArray, std::unique_ptr<SchemeHandler>>& schemeHandlers()
    {
        static std::map<QByteArray, std::unique_ptr<SchemeHandler>> handlers;
        return handlers;
    }

    // Kept as the profile's own agent when it is created, so setApplicationNameForUserAgent
    // appends each new name to it instead of to the previous name.
    QString& baseUserAgent()
    {
        static QString agent;
        return agent;
    }

    void downloadRequested(QWebEngineDownloadRequest* download);

    void closeLivePages();

    // One profile for every page of the process, kept off the record: pages share cookies and the
    // user agent among themselves and leave nothing on disk.
    QWebEngineProfile* sharedProfile()
    {
        static QWebEngineProfile* shared = [] {
            auto* p = new QWebEngineProfile(qApp);
            baseUserAgent() = p->httpUserAgent();
            QObject::connect(p, &QWebEngineProfile::downloadRequested, &downloadRequested);
            // The engine's threads end only when the application object goes, and only cleanly when
            // no page and no profile is left by then; a page kept to the end of the program (a
            // shared dialog's) would otherwise leave them running while static objects are destroyed.
            onFinishBackgroundWork([p] {
                // Pages are closed before the profile is deleted, and the handlers, still owned by
                // schemeHandlers, are detached from it first.
                closeLivePages();
                for (auto& [scheme, handler] : schemeHandlers())
                    p->removeUrlSchemeHandler(handler.get());
                delete p;
            });
            return p;
        }();
        return shared;
    }

    // Where our isolated world learns to answer asynchronous calls: the web channel object.
    class Bridge final : public QObject {
        Q_OBJECT
    public:
        // Callbacks of callAsyncJavaScript keyed by call id; each entry is answered once, by
        // settle or by failAll, and then removed.
        std::map<int, std::function<void(bool, std::string)>> pending;

        // Called from page script over the web channel. An unknown id, already settled or failed,
        // is ignored; the entry is erased before done runs, so done may start new calls.
        Q_INVOKABLE void settle(int id, bool ok, const QString& payload)
        {
            auto found = pending.find(id);
            if (found == pending.end())
                return;
            auto done = std::move(found->second);
            pending.erase(found);
            done(ok, toStd(payload));
        }

        void failAll(const std::string& message)
        {
            // The map is moved out first so callbacks that start new calls add them to an emptied
            // map instead of the one being walked; clear makes the moved-from map certainly empty.
            auto calls = std::move(pending);
            pending.clear();
            for (auto& [id, done] : calls)
                done(false, message);
        }
    };

    QString bridgeScript()
    {
        // Qt's channel client library from its resources comes first; the appended line builds the
        // promise of the registered "bridge" object that callAsyncJavaScript awaits.
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        QString source;
        if (file.open(QIODevice::ReadOnly))
            source = QString::fromUtf8(file.readAll());
        source += QStringLiteral(
            "\nwindow.__muvBridge = new Promise(function (resolve) {"
            " new QWebChannel(qt.webChannelTransport, function (channel) { resolve(channel.objects.bridge); });"
            " });\n");
        return source;
    }

    // Offers the keys pressed in a native view to the window first, as AppKit offers key
    // equivalents to the view tree before the first responder sees the key.
    class KeyFilter final : public QObject {
    public:
        KeyFilter(QWidget* view, WebEnginePageClient& client)
            : m_view(view)
            , m_client(client)
        {
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Installed on the whole application in attach, so it also sees key presses headed to
            // the engine's own child widgets inside the view; only those in the view or below it
            // are considered.
            if (event->type() != QEvent::KeyPress || !m_view)
                return false;
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || (widget != m_view && !m_view->isAncestorOf(widget)))
                return false;
            const auto converted = surfaceKeyEvent(*static_cast<QKeyEvent*>(event), true);
            // Keys that do not convert to a key-down go on to the page; returning true from the
            // client swallows the key.
            if (converted.kind != SurfaceEvent::Kind::keyDown)
                return false;
            return m_client.pageKeyEquivalent(converted);
        }

    private:
        QPointer<QWidget> m_view;
        WebEnginePageClient& m_client;
    };

    class EnginePage final : public QWebEnginePage {
    public:
        EnginePage(PageImpl& owner);

    protected:
        bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
        void javaScriptAlert(const QUrl&, const QString& message) override;
        bool javaScriptConfirm(const QUrl&, const QString& message) override;
        QStringList chooseFiles(FileSelectionMode mode, const QStringList&, const QStringList&) override;
        // Console messages are dropped.
        void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override { }

    private:
        PageImpl& m_owner;
    };

    // Runs the event loop until `done` has been called; the page waits meanwhile, as the engine expects.
    template <typename Result, typename Start> Result waitFor(Start start)
    {
        // State is shared and the callback holds it weakly, so a late done after waitFor returned
        // does nothing, and finished makes a second call do nothing. Result must be
        // default-constructible.
        struct State {
            bool finished = false;
            Result result {};
            QEventLoop loop;
        };
        auto state = std::make_shared<State>();
        start([weak = std::weak_ptr<State>(state)](Result result) {
            if (auto s = weak.lock(); s && !s->finished) {
                s->finished = true;
                s->result = std::move(result);
                s->loop.quit();
            }
        });
        // A done called inside start itself already finished the wait, and the loop is never
        // entered.
        if (!state->finished)
            state->loop.exec();
        return std::move(state->result);
    }

    class PageImpl final : public WebEnginePage {
    public:
        explicit PageImpl(WebEnginePageClient& client)
            : m_client(client)
        {
            // The application object must exist before any engine object is made.
            ensureApplication();
            m_page = new EnginePage(*this);
            livePages()[m_page] = this;
            auto* settings = m_page->settings();
            settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
            settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
            settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
            settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

            // The channel is a child of the page and is deleted with it. Registering it in the
            // application world keeps the bridge out of the page's own scripts.
            m_channel = new QWebChannel(m_page);
            m_channel->registerObject(QStringLiteral("bridge"), &m_bridge);
            m_page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
            QWebEngineScript bridge;
            bridge.setName(QStringLiteral("muv-bridge"));
            bridge.setSourceCode(bridgeScript());
            bridge.setWorldId(QWebEngineScript::ApplicationWorld);
            // Injected at document creation in the main frame, so window.__muvBridge exists before
            // any call of callAsyncJavaScript on that document runs.
            bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
            bridge.setRunsOnSubFrames(false);
            m_page->scripts().insert(bridge);

            m_timeout.setSingleShot(true);
            // The flag makes the loadingChanged that follows Stop end quietly, so the client hears
            // pageLoadTimedOut instead of pageLoadFinished.
            QObject::connect(&m_timeout, &QTimer::timeout, [this] {
                m_timedOut = true;
                m_page->triggerAction(QWebEnginePage::Stop);
                m_client.pageLoadTimedOut();
            });
            QObject::connect(m_page, &QWebEnginePage::loadStarted, [this] {
                // Calls still waiting belong to the old document, which will never settle them.
                m_bridge.failAll("The page went away before the script finished");
                m_client.pageLoadStarted();
            });
            QObject::connect(m_page, &QWebEnginePage::loadProgress, [this](int percent) {
                m_client.pageLoadProgress(percent / 100.0);
                // The first progress report strictly between 10 and 100 counts as committed, once
                // per load since LoadStartedStatus resets the flag: reports 10, 35, 100 commit at
                // 35.
                if (percent > 10 && percent < 100 && !m_committed) {
                    m_committed = true;
                    m_client.pageLoadCommitted();
                }
            });
            QObject::connect(m_page, &QWebEnginePage::urlChanged,
                [this](const QUrl& url) { m_client.pageUrlChanged(toStd(url.toString())); });
            QObject::connect(m_page, &QWebEnginePage::loadingChanged, [this](const QWebEngineLoadingInfo& info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                    m_committed = false;
                    m_loading = true;
                    return;
                }
                m_loading = false;
                m_timeout.stop();
                // A timed-out load's end is swallowed and the flag reset for the next load.
                if (m_timedOut) {
                    m_timedOut = false;
                    return;
                }
                const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
                if (ok)
                    checkShownContentType();
                m_client.pageLoadFinished(ok, toStd(info.errorString()));
            });
            QObject::connect(m_page, &QWebEnginePage::newWindowRequested, [this](QWebEngineNewWindowRequest& request) {
                WebEngineNewWindow info;
                info.url = toStd(request.requestedUrl().toString());
                const QRect geometry = request.requestedGeometry();
                info.x = geometry.x();
                info.y = geometry.y();
                info.width = geometry.width();
                info.height = geometry.height();
                info.userInitiated = request.isUserInitiated();
                // The static_cast relies on the client returning a page made by
                // WebEnginePage::make. A null or closed page leaves the request unopened.
                auto* target = static_cast<PageImpl*>(m_client.pageCreateWindow(info));
                if (target && target->m_page)
                    request.openIn(target->m_page);
            });
            QObject::connect(m_page, &QWebEnginePage::windowCloseRequested, [this] { m_client.pageCloseRequested(); });
        }

        ~PageImpl() override
        {
            // Waiting callers are answered before the page and its channel go.
            m_bridge.failAll("The web view went away before the script finished");
            close();
        }

        // Deletes the engine's objects of the page; afterwards the page is only destroyed. Scripts
        // still waiting are left alone: their callers may own the page.
        void close()
        {
            m_timeout.stop();
            livePages().erase(m_page);
            // The key filter goes before the view it watches, and the view before the page it
            // shows; m_page is nulled so later code sees the page gone.
            m_keyFilter.reset();
            delete m_view.data();
            delete m_page;
            m_page = nullptr;
        }

        WebEnginePageClient& client() { return m_client; }

        void load(const std::string& url, double timeoutSeconds) override
        {
            m_timedOut = false;
            // Only a positive timeout starts the timer, in whole milliseconds: 2.5 seconds becomes
            // 2500.
            if (timeoutSeconds > 0)
                m_timeout.start(static_cast<int>(timeoutSeconds * 1000));
            m_page->load(QUrl(toQString(url)));
        }
        void reload() override { m_page->triggerAction(QWebEnginePage::Reload); }
        void stop() override
        {
            m_timeout.stop();
            m_page->triggerAction(QWebEnginePage::Stop);
        }
        void goBack() override { m_page->triggerAction(QWebEnginePage::Back); }
        void goForward() override { m_page->triggerAction(QWebEnginePage::Forward); }
        bool canGoBack() const override { return m_page->history()->canGoBack(); }
        bool canGoForward() const override { return m_page->history()->canGoForward(); }
        std::string url() const override { return toStd(m_page->url().toString()); }
        std::string title() const override { return toStd(m_page->title()); }
        std::string currentHistoryUrl() const override
        {
            auto* history = m_page->history();
            // An empty history gives an empty string, as does an invalid current item.
            if (history->count() == 0)
                return {};
            auto item = history->currentItem();
            return item.isValid() ? toStd(item.url().toString()) : std::string();
        }
        bool isLoading() const override { return m_loading; }
        void setZoomFactor(double factor) override { m_page->setZoomFactor(factor); }
        double zoomFactor() const override { return m_page->zoomFactor(); }
        void setBackgroundColor(const Rgba& color) override { m_page->setBackgroundColor(toQColor(color)); }

        void setUserScripts(const std::vector<WebEngineUserScript>& scripts) override
        {
            auto& collection = m_page->scripts();
            // Every earlier user script is removed by its shared name, so each call replaces the
            // whole set.
            for (const auto& script : collection.find(QStringLiteral("muv-user")))
                collection.remove(script);
            for (const auto& user : scripts) {
                QWebEngineScript script;
                script.setName(QStringLiteral("muv-user"));
                script.setSourceCode(toQString(user.source));
                script.setWorldId(QWebEngineScript::MainWorld);
                // Document-end scripts run when the document is ready; the others at its creation,
                // in the page's main world.
                script.setInjectionPoint(
                    user.atDocumentEnd ? QWebEngineScript::DocumentReady : QWebEngineScript::DocumentCreation);
                script.setRunsOnSubFrames(!user.mainFrameOnly);
                collection.insert(script);
            }
        }
        std::vector<std::string> userScriptSources() const override
        {
            std::vector<std::string> sources;
            for (const auto& script : m_page->scripts().find(QStringLiteral("muv-user")))
                sources.push_back(toStd(script.sourceCode()));
            return sources;
        }
        void setApplicationNameForUserAgent(const std::string& name) override
        {
            auto* p = sharedProfile();
            // The profile is shared, so this changes the agent of every page: "Reader" gives the
            // base agent, a space and "Reader"; an empty name restores the base.
            p->setHttpUserAgent(name.empty() ? baseUserAgent() : baseUserAgent() + u' ' + toQString(name));
        }
        std::string userAgent() const override { return toStd(sharedProfile()->httpUserAgent()); }

        void runJavaScript(
            const std::string& source, bool isolated, std::function<void(std::optional<std::string>)> done) override
        {
            m_page->runJavaScript(toQString(source),
                isolated ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld,
                [done = std::move(done)](const QVariant& value) {
                    if (!done)
                        return;
                    // An invalid result, such as undefined, gives nothing.
                    if (!value.isValid()) {
                        done(std::nullopt);
                        return;
                    }
                    // The value goes into a one-element array so scalars serialise too: 42 becomes
                    // [42] and then 42, the string hi becomes "hi" with its quotes.
                    QJsonArray wrapper { QJsonValue::fromVariant(value) };
                    QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
                    // Strip the wrapping array: a bare JSON value.
                    done(text.mid(1, text.size() - 2).toStdString());
                });
        }

        void callAsyncJavaScript(const std::string& body, const std::string& argumentsJson,
            std::function<void(bool, std::string)> done) override
        {
            // A non-object argument text gives an empty object and so no arguments.
            const auto arguments = QJsonDocument::fromJson(QByteArray::fromStdString(argumentsJson)).object();
            static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
            QStringList names;
            QStringList values;
            for (auto it = arguments.begin(); it != arguments.end(); ++it) {
                // Names are spliced into the parameter list, so each must be a plain identifier;
                // one bad name answers done at once and no script runs.
                if (!identifier.match(it.key()).hasMatch()) {
                    done(false, "Invalid argument name " + toStd(it.key()));
                    return;
                }
                names << it.key();
                // Each value is spliced as a JSON literal, made as in runJavaScript. Names and
                // values come from one loop and stay aligned: {"a":1,"b":"x"} gives parameters a,b
                // and arguments 1,"x".
                QJsonArray wrapper { it.value() };
                const QString text = QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact));
                values << text.mid(1, text.size() - 2);
            }
            // The callback is stored under its id before the script runs; settle or failAll
            // answers it.
            const int id = ++m_nextCall;
            m_bridge.pending[id] = std::move(done);
            // The body runs as an async function awaited in the bridge's world; an undefined
            // result becomes null so JSON.stringify yields text, and a thrown error reports its
            // message or its string form.
            const QString script
                = QStringLiteral("(async function () {"
                                 " const bridge = await window.__muvBridge;"
                                 " try {"
                                 "  const result = await (async function (%1) {\n%2\n})(%3);"
                                 "  bridge.settle(%4, true, JSON.stringify(result === undefined ? null : result));"
                                 " } catch (error) {"
                                 "  bridge.settle(%4, false, String(error && error.message ? error.message : error));"
                                 " }"
                                 "})();")
                      .arg(names.join(u','), toQString(body), values.join(u','))
                      .arg(id);
            m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
        }

        void attach(WindowSurface* surface) override
        {
            auto* parent = surface ? static_cast<QWidget*>(surface->nativeWidget()) : nullptr;
            // Attaching to the same parent again changes nothing.
            if (m_view && m_view->parentWidget() == parent)
                return;
            m_keyFilter.reset();
            if (m_view) {
                // The page is detached first so deleting the old view leaves it alive.
                m_view->setPage(nullptr);
                delete m_view.data();
            }
            // A null surface only detaches.
            if (!parent)
                return;
            m_view = new QWebEngineView(parent);
            m_view->setPage(m_page);
            m_view->show();
            m_keyFilter = std::make_unique<KeyFilter>(m_view, m_client);
            // Deleting the filter, in close or on the next attach, also removes it from the
            // application.
            qApp->installEventFilter(m_keyFilter.get());
        }
        bool isAttached() const override { return m_view != nullptr; }
        void setGeometry(double x, double y, double width, double height) override
        {
            if (m_view)
                m_view->setGeometry(QRectF(x, y, width, height).toAlignedRect());
        }
        void setVisible(bool visible) override
        {
            if (m_view)
                m_view->setVisible(visible);
        }
        Bitmap grab() const override
        {
            if (!m_view)
                return {};
            // The grab replaces the pixels of a fresh bitmap of the same size; a null bitmap is
            // returned as is.
            QImage image = m_view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            Bitmap bitmap(image.width(), image.height());
            if (!bitmap.isNull())
                bitmap.impl().image = image;
            return bitmap;
        }
        // A download offered by this page: its response goes through the policy and is cancelled.
        void offerDownload(QWebEngineDownloadRequest* download)
        {
            // The download is cancelled before the client is asked, and the client's answer is not
            // used.
            download->cancel();
            WebEngineResponse response;
            response.url = toStd(download->url().toString());
            response.mimeType = toStd(download->mimeType());
            response.suggestedFilename = suggestedName(download->suggestedFileName(), download->url());
            response.isDownload = true;
            m_client.pageDecideResponse(response);
        }

        // Images, media and other documents that the engine shows itself get the same policy as
        // downloads, once they are shown; a refused one is taken down again.
        void checkShownContentType()
        {
            // The script answers later: the guard and the saved URL drop the answer if the page
            // was deleted, has navigated elsewhere, or reports no content type.
            QPointer<QWebEnginePage> page(m_page);
            const QUrl url = m_page->url();
            m_page->runJavaScript(QStringLiteral("document.contentType"), QWebEngineScript::ApplicationWorld,
                [this, page, url](const QVariant& value) {
                    if (!page || value.toString().isEmpty() || page->url() != url)
                        return;
                    WebEngineResponse response;
                    response.url = toStd(url.toString());
                    response.mimeType = toStd(value.toString());
                    response.suggestedFilename = suggestedName({}, url);
                    // An accepted type keeps the document; a refused one goes back in history, or
                    // blanks the page when there is no entry to go back to.
                    if (m_client.pageDecideResponse(response))
                        return;
                    if (m_page->history()->canGoBack())
                        m_page->triggerAction(QWebEnginePage::Back);
                    else
                        m_page->setHtml(QString());
                });
        }

        bool acceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame)
        {
            using T = WebEngineNavigationType;
            T kind = T::other;
            switch (type) {
            case QWebEnginePage::NavigationTypeLinkClicked:
                kind = T::linkClicked;
                break;
            case QWebEnginePage::NavigationTypeTyped:
                kind = T::typed;
                break;
            case QWebEnginePage::NavigationTypeFormSubmitted:
                kind = T::formSubmitted;
                break;
            case QWebEnginePage::NavigationTypeBackForward:
                kind = T::backForward;
                break;
            case QWebEnginePage::NavigationTypeReload:
                kind = T::reload;
                break;
            case QWebEnginePage::NavigationTypeRedirect:
                kind = T::redirect;
                break;
            // Types not listed stay other.
            default:
                break;
            }
            return m_client.pageAcceptNavigation(toStd(url.toString()), kind, isMainFrame);
        }

        QWebEnginePage* m_page = nullptr;

    private:
        WebEnginePageClient& m_client;
        QPointer<QWebEngineView> m_view;
        std::unique_ptr<KeyFilter> m_keyFilter;
        QWebChannel* m_channel = nullptr;
        Bridge m_bridge;
        QTimer m_timeout;
        bool m_timedOut = false;
        bool m_committed = false;
        bool m_loading = false;
        int m_nextCall = 0;

        friend class EnginePage;
    };

    EnginePage::EnginePage(PageImpl& owner)
        : QWebEnginePage(sharedProfile())
        , m_owner(owner)
    {
    }

    bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
    {
        return m_owner.acceptNavigation(url, type, isMainFrame);
    }

    void EnginePage::javaScriptAlert(const QUrl&, const QString& message)
    {
        // The page waits in a nested loop until the client calls its completion; the boolean is
        // only there for waitFor.
        waitFor<bool>([&](auto done) { m_owner.client().pageAlert(toStd(message), [done] { done(true); }); });
    }

    bool EnginePage::javaScriptConfirm(const QUrl&, const QString& message)
    {
        return waitFor<bool>([&](auto done) { m_owner.client().pageConfirm(toStd(message), done); });
    }

    QStringList EnginePage::chooseFiles(FileSelectionMode mode, const QStringList&, const QStringList&)
    {
        const auto paths = waitFor<std::optional<std::vector<std::string>>>([&](auto done) {
            // The two flags tell multiple files and folder upload apart; no answer gives an empty
            // list, which the engine takes as cancelled.
            m_owner.client().pageChooseFiles(mode == FileSelectOpenMultiple, mode == FileSelectUploadFolder, done);
        });
        QStringList files;
        if (paths)
            for (const auto& path : *paths)
                files << toQString(path);
        return files;
    }

    void downloadRequested(QWebEngineDownloadRequest* download)
    {
        // A download from no page or from a closed page is cancelled.
        auto found = livePages().find(download->page());
        if (found == livePages().end()) {
            download->cancel();
            return;
        }
        found->second->offerDownload(download);
    }

    void closeLivePages()
    {
        // close erases the entry it was reached by, so the loop ends; begin is read again because
        // close changes the map.
        while (!livePages().empty())
            livePages().begin()->second->close();
    }

} // namespace

std::unique_ptr<WebEnginePage> WebEnginePage::make(WebEnginePageClient& client)
{
    return std::make_unique<PageImpl>(client);
}

void registerWebEngineScheme(const std::string& scheme)
{
    // Host syntax gives the scheme's URLs a host part; the flags treat it as secure and allow
    // cross-origin requests.
    QWebEngineUrlScheme entry(QByteArray::fromStdString(scheme));
    entry.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    entry.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(entry);
}

void setWebEngineSchemeHandler(const std::string& scheme, WebEngineSchemeHandler handler)
{
    ensureApplication();
    const auto name = QByteArray::fromStdString(scheme);
    auto& handlers = schemeHandlers();
    // The old handler is removed from the profile before the map's unique_ptr deletes it; the map
    // keeps owning the new one.
    if (auto found = handlers.find(name); found != handlers.end())
        sharedProfile()->removeUrlSchemeHandler(found->second.get());
    auto& slot = handlers[name];
    slot = std::make_unique<SchemeHandler>(std::move(handler));
    sharedProfile()->installUrlSchemeHandler(name, slot.get());
}

} // namespace platform::qt

#include "WebEnginePage.moc"
