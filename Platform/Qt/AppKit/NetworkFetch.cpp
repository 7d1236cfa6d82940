/*
 * Runs a GET for an http or https URL on one process-wide QNetworkAccessManager and reports either
 * a body or an error to a completion. A rejected URL, or a call made once the manager is gone,
 * reports at once inside fetchURL. Otherwise a progress connection aborts the reply past the byte
 * limit and sets a flag it shares with the finished connection, which then chooses between an
 * error and the body.
 */
#include "Platform/Qt/AppKit/NetworkFetch.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace platform::qt {

namespace {

    // One manager for the process, made on the main thread, where its replies are delivered; null once
    // the program has finished.
    QNetworkAccessManager* manager()
    {
        // Made on the first call. The finish hook names the static directly, so once it has run
        // every call returns null.
        static QNetworkAccessManager* shared = [] {
            auto* made = new QNetworkAccessManager();
            // Its connection thread must end before the toolkit's static objects are destroyed: it
            // would go on reading, and timing out connections, under their destruction.
            onFinishBackgroundWork([] {
                delete shared;
                shared = nullptr;
            });
            return made;
        }();
        return shared;
    }

} // namespace

void fetchURL(const std::string& url, std::size_t maximumBytes, int timeoutSeconds,
    std::function<void(NetworkFetchResult)> completion)
{
    ensureApplication();
    const QUrl qurl(QString::fromStdString(url), QUrl::StrictMode);
    // Lower-cased so that "HTTPS" passes the scheme check too.
    const QString scheme = qurl.scheme().toLower();
    if (!qurl.isValid() || (scheme != "http" && scheme != "https")) {
        completion({ std::nullopt, "not an http or https URL: " + url });
        return;
    }
    if (!manager()) {
        completion({ std::nullopt, "the program is ending: " + url });
        return;
    }
    QNetworkRequest request(qurl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The timeout is given in milliseconds: 30 seconds becomes 30000.
    request.setTransferTimeout(timeoutSeconds * 1000);
    QNetworkReply* reply = manager()->get(request);
    // Both are held in shared pointers, so the copies of the lambdas that connect keeps all reach
    // one completion and one flag.
    auto done = std::make_shared<std::function<void(NetworkFetchResult)>>(std::move(completion));
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [reply, maximumBytes, tooLarge](qint64 received, qint64) {
            // Aborts only once. With a limit of 1000, a report of 1500 aborts the reply, and the
            // finished handler that follows checks the flag before the abort's error.
            if (received >= 0 && std::size_t(received) > maximumBytes && !*tooLarge) {
                *tooLarge = true;
                reply->abort();
            }
        });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, url, maximumBytes, done, tooLarge] {
        // The reply is deleted only once control is back in the event loop, so it can still be
        // read below.
        reply->deleteLater();
        NetworkFetchResult result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (*tooLarge) {
            result.error = url + ": larger than " + std::to_string(maximumBytes) + " bytes";
        } else if (reply->error() != QNetworkReply::NoError) {
            result.error = url + ": " + reply->errorString().toStdString();
        } else if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300)) {
            // A missing status is not a failure; a 404, say, gives "HTTP status 404".
            result.error = url + ": HTTP status " + std::to_string(status.toInt());
        } else {
            const QByteArray bytes = reply->readAll();
            // This catches a body over the limit that no progress report showed beforehand.
            if (std::size_t(bytes.size()) > maximumBytes)
                result.error = url + ": larger than " + std::to_string(maximumBytes) + " bytes";
            else
                result.body = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        }
        (*done)(std::move(result));
    });
}

} // namespace platform::qt
