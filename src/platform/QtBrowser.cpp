/*
 * Trims the address, builds a local-file or strictly parsed URL from it and hands that to the
 * desktop; blank or malformed input returns false first.
 */
#include "platform/QtBrowser.h"

#include <QDesktopServices>
#include <QUrl>

namespace cofferly::platform {

bool QtBrowser::open(const std::string& address) {
    const QString a = QString::fromStdString(address).trimmed();
    if (a.isEmpty())
        return false;
    QUrl url = a.startsWith('/') ? QUrl::fromLocalFile(a) : QUrl(a, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace cofferly::platform
