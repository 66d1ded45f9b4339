/*
 * Tracks the desktop's dark preference over D-Bus. The constructor subscribes to the change signal
 * and query() asks for the present value; both feed apply(), which keeps the flag and reports real
 * changes. Each query() ends in `answered`, whether it succeeded or not.
 */
#include "core/theme/system_color_scheme.h"

#include "core/logging/log_categories.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace veltro {

namespace {
// The portal wraps the value in one or two variants depending on its version.
QVariant unwrap(QVariant value) {
    // Peels one layer per pass, so a value wrapped twice takes two passes and a bare value none.
    while (value.canConvert<QDBusVariant>() &&
           value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}
}  // namespace

SystemColorScheme::SystemColorScheme(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    if (m_bus.isConnected()) {
        // The slot is matched by its text signature at run time, so renaming onSettingChanged or
        // altering its parameters must be repeated in this string.
        m_bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                      QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    }
}

void SystemColorScheme::query() {
    if (!m_bus.isConnected()) {
        qCDebug(lcTheme).noquote()
            << QStringLiteral("system colour scheme: no session bus, using light");
        // Without a bus this is emitted before query() returns, so listeners must connect before
        // calling it.
        emit answered();
        return;
    }
    auto message =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Read"));
    message << QString::fromLatin1(kNamespace) << QString::fromLatin1(kKey);
    // The call gives up after 2000 ms, which then arrives as an error reply. The watcher is a
    // child of this object and cannot outlive it.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, 2000), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            // Deletion is deferred because the watcher is still emitting the signal being handled.
            call->deleteLater();
            QDBusPendingReply<QDBusVariant> reply = *call;
            if (reply.isError()) {
                qCDebug(lcTheme).noquote()
                    << QStringLiteral("system colour scheme: portal unavailable, using light: ") +
                           reply.error().message();
            } else {
                apply(reply.value().variant());
            }
            // Comes after apply(), so a listener reading prefersDark() here sees the new value.
            emit answered();
        });
}

void SystemColorScheme::onSettingChanged(const QString& ns, const QString& key,
                                         const QDBusVariant& value) {
    // The signal covers every portal setting, so others are filtered out.
    if (ns == QLatin1String(kNamespace) && key == QLatin1String(kKey)) apply(value.variant());
}

void SystemColorScheme::apply(const QVariant& value) {
    // Only 1 means dark; 0, 2 and values that do not convert to a number count as light.
    const bool dark = unwrap(value).toUInt() == 1;
    if (dark == m_prefersDark) return;
    m_prefersDark = dark;
    emit prefersDarkChanged(dark);
}

}  // namespace veltro
