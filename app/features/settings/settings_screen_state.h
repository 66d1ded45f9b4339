#pragma once

#include "features/settings/settings_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

class QQuickItem;

namespace veltro {

// The settings list: what its tiles show, rebuilt from the signed-in user, the desktop
// preferences and the program's version; every change goes to the owner of the value.
class SettingsScreenState : public SettingsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE(<QQuickItem>)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
    Q_PROPERTY(QString profileTitle READ profileTitle NOTIFY userChanged)
    Q_PROPERTY(QString profileSubtitle READ profileSubtitle NOTIFY userChanged)
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY userChanged)
    Q_PROPERTY(QString avatarSeed READ avatarSeed NOTIFY userChanged)
    Q_PROPERTY(QString avatarKey READ avatarKey NOTIFY userChanged)
    Q_PROPERTY(bool phoneVerified READ phoneVerified NOTIFY userChanged)
    Q_PROPERTY(bool administrator READ administrator NOTIFY userChanged)
    Q_PROPERTY(QString phoneSubtitle READ phoneSubtitle NOTIFY userChanged)
    Q_PROPERTY(bool phoneDiscoverable READ phoneDiscoverable NOTIFY userChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(bool closeToTray READ closeToTray WRITE setCloseToTray NOTIFY preferencesChanged)
    Q_PROPERTY(bool autostart READ autostart WRITE setAutostart NOTIFY preferencesChanged)
    Q_PROPERTY(bool dnd READ dnd WRITE setDnd NOTIFY preferencesChanged)
    Q_PROPERTY(bool checkingUpdates READ checkingUpdates NOTIFY checkingUpdatesChanged)
public:
    explicit SettingsScreenState(ScreenServices* services = nullptr,
                                 SettingsServices* settings = nullptr, QObject* parent = nullptr);

    bool hasUser() const { return user() != nullptr; }
    QString profileTitle() const;
    QString profileSubtitle() const;
    QString avatarName() const;
    QString avatarSeed() const;
    QString avatarKey() const;
    bool phoneVerified() const;
    // Whether the signed-in user may open the administration panel.
    bool administrator() const;
    QString phoneSubtitle() const;
    bool phoneDiscoverable() const;
    // "Версия 1.1.9 (19)", or empty while the version is unknown.
    QString versionText() const;
    bool closeToTray() const;
    void setCloseToTray(bool value);
    bool autostart() const;
    void setAutostart(bool value);
    bool dnd() const;
    void setDnd(bool value);
    bool checkingUpdates() const { return m_checkingUpdates; }

    // Runs the update check; a newer release opens the update dialog over `dialogParent`.
    Q_INVOKABLE void checkUpdates(QQuickItem* dialogParent);
    // Signs out at once, without asking.
    Q_INVOKABLE void logout();

signals:
    void userChanged();
    void preferencesChanged();
    void checkingUpdatesChanged();

protected:
    void attach() override;

private:
    QCoro::Task<void> runUpdateCheck(QPointer<QQuickItem> dialogParent);

    bool m_checkingUpdates = false;
};

}  // namespace veltro
