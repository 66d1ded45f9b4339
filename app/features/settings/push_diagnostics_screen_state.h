#pragma once

#include "core/push/push_service.h"
#include "features/settings/settings_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include <optional>

namespace veltro {

// What the push hook reports about push notifications here, with a copy of it for support.
// Tokens are shown and copied only as their length and first 20 characters.
class PushDiagnosticsScreenState : public SettingsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY reportChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString platform READ platform NOTIFY reportChanged)
    Q_PROPERTY(QString supported READ supported NOTIFY reportChanged)
    Q_PROPERTY(QString permission READ permission NOTIFY reportChanged)
    Q_PROPERTY(QString apnsToken READ apnsToken NOTIFY reportChanged)
    Q_PROPERTY(QString fcmToken READ fcmToken NOTIFY reportChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY reportChanged)
    Q_PROPERTY(QString error READ reportError NOTIFY reportChanged)
public:
    explicit PushDiagnosticsScreenState(ScreenServices* services = nullptr,
                                        SettingsServices* settings = nullptr,
                                        QObject* parent = nullptr);

    bool hasReport() const { return m_report.has_value(); }
    bool loading() const { return m_loading; }
    QString platform() const;
    QString supported() const;
    QString permission() const;
    QString apnsToken() const;
    QString fcmToken() const;
    bool hasError() const { return m_report && m_report->error; }
    QString reportError() const { return hasError() ? *m_report->error : QString(); }

    // Asks the push hook again.
    Q_INVOKABLE void run();
    // Puts the report's text on the clipboard; nothing without a report.
    Q_INVOKABLE void copyAll();

    // The screen's form of a token: "— нет", or its length and first 20 characters.
    static QString tokenText(const std::optional<QString>& token);
    // Six lines, without a final line break.
    static QString reportText(const PushDiagnostics& report);

signals:
    void reportChanged();
    void loadingChanged();

protected:
    void attach() override;

private:
    QCoro::Task<void> runOnce();

    std::optional<PushDiagnostics> m_report;
    bool m_loading = false;
};

}  // namespace veltro
