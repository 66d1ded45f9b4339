/*
 * Hands addresses from messages to the platform's URL opener: the QML instance's open() forwards
 * to the static one, where an OpenUrlError ends as a debug log line, so the caller learns nothing
 * of a refusal.
 */
#include "features/conversation/ui/text/link_opener.h"

#include "core/logging/log_categories.h"
#include "core/ui/open_url_io.h"
#include "core/ui/screen_services.h"
#include "platform/url_opener.h"

#include <QQmlEngine>
#include <QUrl>

namespace veltro {

// Strict parsing leaves a malformed address as an invalid QUrl instead of repairing it into
// something openable.
bool isWebAddress(const QString& address) {
    return platform::UrlOpener::isOpenable(QUrl(address, QUrl::StrictMode));
}

LinkOpener::LinkOpener(ScreenServices* services, QObject* parent)
    : QObject(parent), m_services(services) {}

LinkOpener* LinkOpener::create(QQmlEngine* engine, QJSEngine*) {
    // An engine without services (a bare test host) gets an opener that only logs.
    try {
        return new LinkOpener(&ScreenServices::of(engine));
    } catch (const std::logic_error&) {
        return new LinkOpener(nullptr);
    }
}

void LinkOpener::open(const QString& address) const {
    open(m_services, address);
}

void LinkOpener::open(ScreenServices* services, const QString& address) {
    // Only OpenUrlError is caught; another exception type would reach the caller.
    try {
        openUrl(services ? services->urlOpener() : nullptr, address);
    } catch (const OpenUrlError& error) {
        qCDebug(lcScreens).noquote() << QString::fromUtf8(error.what());
    }
}

}  // namespace veltro
