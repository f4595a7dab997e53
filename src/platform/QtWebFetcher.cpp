/*
 * Starts an asynchronous GET and waits for it in a local event loop, which ends when the reply
 * finishes. The time-out goes the same way: it aborts the reply, and the abort makes it finish.
 * Addresses other than http and https are turned away before any request.
 */
#include "platform/QtWebFetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace cofferly::platform {

WebPage QtWebFetcher::fetch(const std::string& address, int timeoutMs) {
    WebPage page;
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) {
        page.error = "Invalid address";
        return page;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);

    QEventLoop loop;
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A time-out of zero or less becomes 30 seconds.
    timer.start(timeoutMs > 0 ? timeoutMs : 30000);
    if (!reply->isFinished())
        loop.exec();

    // Read for failed replies too: a 404 keeps its status while ok stays false.
    page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    page.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
    page.body = reply->readAll().toStdString();
    // Tested first, because an aborted reply also reports an error of its own, which would hide
    // the time-out.
    if (timedOut)
        page.error = "timed out";
    else if (reply->error() != QNetworkReply::NoError)
        page.error = reply->errorString().toStdString();
    page.ok = page.error.empty() && page.status >= 200 && page.status < 300;
    // The manager owns the reply as well, so this must come before the manager goes out of scope.
    delete reply;
    return page;
}

} // namespace cofferly::platform
