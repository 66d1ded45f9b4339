#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

namespace veltro {

// Whether the desktop prefers a dark look, from the desktop portal's appearance settings
// ("org.freedesktop.appearance" "color-scheme": 1 dark, 2 light, 0 no preference). The question
// is asked asynchronously so start-up never waits for it; until it is answered, and when no
// portal answers, the desktop counts as light. Later changes arrive through the portal's signal.
class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    explicit SystemColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);

    bool prefersDark() const { return m_prefersDark; }
    // Sends the question; the answer (or the light fallback) arrives through `answered`.
    void query();

    static constexpr const char* kService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kInterface = "org.freedesktop.portal.Settings";
    static constexpr const char* kNamespace = "org.freedesktop.appearance";
    static constexpr const char* kKey = "color-scheme";

signals:
    void prefersDarkChanged(bool dark);
    void answered();

private slots:
    void onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

private:
    void apply(const QVariant& value);

    QDBusConnection m_bus;
    bool m_prefersDark = false;
};

}  // namespace veltro
