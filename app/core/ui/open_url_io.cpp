/*
 * Checks the address before the opener, so an address that may not be opened fails alike with or
 * without one.
 */
#include "core/ui/open_url_io.h"

#include <QUrl>

namespace veltro {

void openUrl(platform::UrlOpener* opener, const QString& url) {
    // Strict parsing makes a malformed address invalid, where the default mode would try to mend
    // it.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!platform::UrlOpener::isOpenable(parsed)) {
        throw OpenUrlError("openUrl: only http and https addresses are opened: " +
                           url.toStdString());
    }
    if (!opener) throw OpenUrlError("openUrl: no url opener");
    if (!opener->open(parsed))
        throw OpenUrlError("openUrl: the system did not open " + url.toStdString());
}

}  // namespace veltro
