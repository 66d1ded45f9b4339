/*
 * Fetches a push report and turns it into strings for a screen and a text for the clipboard.
 * Attaching starts the first fetch, and later ones come through run, which lets one fetch run at a
 * time. runOnce awaits the answer, stores it and only then announces it. The getters read the
 * stored report on each call and give placeholders until the first one arrives, so an older report
 * stays visible while a newer one is on its way.
 */
#include "features/settings/push_diagnostics_screen_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "features/settings/settings_services.h"

#include <QClipboard>
#include <QGuiApplication>

namespace veltro {

PushDiagnosticsScreenState::PushDiagnosticsScreenState(ScreenServices* services,
                                                       SettingsServices* settings, QObject* parent)
    : SettingsStateBase(services, settings, parent) {
    // With services passed in, attaching happens here; a QML-made object has none yet and waits
    // for classBegin. m_attached keeps the two from both attaching.
    if (services) attachOnce();
}

void PushDiagnosticsScreenState::attach() {
    run();
}

QString PushDiagnosticsScreenState::platform() const {
    return m_report ? m_report->platform : QStringLiteral("—");
}

QString PushDiagnosticsScreenState::supported() const {
    return m_report && m_report->supported ? QStringLiteral("да") : QStringLiteral("нет");
}

QString PushDiagnosticsScreenState::permission() const {
    return m_report ? m_report->permission : QStringLiteral("—");
}

QString PushDiagnosticsScreenState::apnsToken() const {
    return tokenText(m_report ? m_report->apnsToken : std::nullopt);
}

QString PushDiagnosticsScreenState::fcmToken() const {
    return tokenText(m_report ? m_report->fcmToken : std::nullopt);
}

QString PushDiagnosticsScreenState::tokenText(const std::optional<QString>& token) {
    if (!token) return QStringLiteral("— нет");
    return QStringLiteral("есть, ") + QString::number(token->size()) + QStringLiteral(" симв.\n") +
           token->left(20) + QStringLiteral("…");
}

QString PushDiagnosticsScreenState::reportText(const PushDiagnostics& report) {
    const auto token = [](const std::optional<QString>& t) {
        return t ? tokenText(t) : QStringLiteral("null");
    };
    return QStringList{
        QStringLiteral("platform: ") + report.platform,
        QStringLiteral("supported: ") +
            (report.supported ? QStringLiteral("true") : QStringLiteral("false")),
        QStringLiteral("permission: ") + report.permission,
        QStringLiteral("apns: ") + token(report.apnsToken),
        QStringLiteral("fcm: ") + token(report.fcmToken),
        QStringLiteral("error: ") + report.error.value_or(QStringLiteral("-")),
    }
        .join(QLatin1Char('\n'));
}

void PushDiagnosticsScreenState::run() {
    if (m_loading) return;
    // Set before the coroutine starts, so a second call during the await returns early instead of
    // starting a parallel fetch.
    m_loading = true;
    emit loadingChanged();
    startDetached(runOnce());
}

QCoro::Task<void> PushDiagnosticsScreenState::runOnce() {
    const OwnerGuard screen(this);
    PushService* push = settings() ? settings()->members().push : nullptr;
    // A local of the coroutine lives in its frame, so the fallback is still there when diagnose
    // resumes.
    PushService fallback;  // the platform's hook says the same: not supported
    PushDiagnostics report = co_await (push ? push : &fallback)->diagnose();
    // The screen may be destroyed during the await, so no member is touched before this check.
    if (screen.gone()) co_return;
    m_report = report;
    m_loading = false;
    emit reportChanged();
    emit loadingChanged();
}

void PushDiagnosticsScreenState::copyAll() {
    if (!m_report) return;
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(reportText(*m_report));
    showMessage(QStringLiteral("Скопировано"));
}

}  // namespace veltro
