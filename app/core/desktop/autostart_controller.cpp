/*
 * Switches start at login through an `AutostartHost` and mirrors the result in a value and a
 * preference. A change runs as a coroutine: busy is raised, the host is awaited, and only after
 * success are the value and then the preference updated. At start the host is asked first, with
 * the stored preference as the fallback.
 */
#include "core/desktop/autostart_controller.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/async/uncaught_error.h"
#include "core/logging/log_categories.h"

#include <QPointer>

namespace veltro {

namespace {
QString flagText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
}  // namespace

AutostartPrefNotifier::AutostartPrefNotifier(AutostartHost& host,
                                             platform::Preferences* preferences, bool initial,
                                             QObject* parent)
    : QObject(parent), m_host(host), m_preferences(preferences), m_value(initial) {}

void AutostartPrefNotifier::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged(busy);
}

QCoro::Task<void> AutostartPrefNotifier::set(bool value) {
    // Nothing may be awaited before busy is set below; otherwise a second call could pass this
    // test as well.
    if (value == m_value || m_busy) co_return;
    setBusy(true);
    // The notifier may be destroyed while the host is awaited. The guard is a local of the
    // coroutine, so it can be asked afterwards without touching members.
    const OwnerGuard guard(this);
    try {
        if (value)
            co_await m_host.enable();
        else
            co_await m_host.disable();
    } catch (...) {
        qCDebug(lcDesktop).noquote()
            << QStringLiteral("AutostartPrefNotifier.set(%1) failed: ").arg(flagText(value)) +
                   describeException(std::current_exception());
        // `m_value` is still the old one here, so clearing busy is all that a failure has to undo.
        if (!guard.gone()) setBusy(false);
        co_return;
    }
    if (guard.gone()) co_return;
    m_value = value;
    emit valueChanged(value);
    if (m_preferences) {
        try {
            m_preferences->setBool(QString::fromLatin1(kAutostartKey), value);
        } catch (const std::exception&) {
            // The registration is what counts at the next start.
        }
    }
    // Cleared last, so a `valueChanged` handler that calls `set` directly is still ignored.
    setBusy(false);
}

void AutostartPrefNotifier::request(bool value) {
    startDetached(set(value));
}

bool loadAutostartPref(const platform::Preferences* preferences) {
    if (!preferences) return false;
    try {
        return preferences->getBool(QString::fromLatin1(kAutostartKey)).value_or(false);
    } catch (const std::exception&) {
        return false;
    }
}

QCoro::Task<bool> resolveAutostartPref(AutostartHost& host,
                                       const platform::Preferences* preferences) {
    // Read before the await, so `preferences` is not used once the coroutine has been suspended.
    const bool stored = loadAutostartPref(preferences);
    try {
        co_return co_await host.isEnabled();
    } catch (...) {
        qCDebug(lcDesktop).noquote()
            << QStringLiteral("AutostartHost.isEnabled failed, fallback to persisted pref: ") +
                   describeException(std::current_exception());
    }
    // Reached only after the host threw; an answer of false from the host is returned above and
    // overrides a stored true.
    co_return stored;
}

}  // namespace veltro
