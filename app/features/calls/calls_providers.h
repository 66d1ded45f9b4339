#pragma once

#include "features/calls/call_service.h"
#include "features/calls/data/rtc_api.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace veltro {

class ChatsProviders;
class CallPermissionDialogState;

// The call service of one set of chat providers (so of the session their engine shows): one
// service per signed-in user, built when the user signs in and disposed, without a word to a
// peer, when the user changes. It lives as a child of those providers.
class CallsProviders : public QObject {
    Q_OBJECT
public:
    struct Platform {
        platform::WebRtc* webRtc = nullptr;
        platform::Permissions* permissions = nullptr;
    };

    CallsProviders(ChatsProviders& chats, Platform platform, CallSettings settings);
    ~CallsProviders() override;

    // Makes the holder of `chats` with the plug-ins calls are made with.
    static CallsProviders& install(ChatsProviders& chats, Platform platform,
                                   CallSettings settings = {});
    // The holder of the chat providers of `context`'s engine; null when none was installed.
    static CallsProviders* forObject(const QObject* context);
    static CallService* serviceFor(const QObject* context);

    // The signed-in user's; null while nobody is signed in.
    CallService* service() const { return m_service.get(); }

    // The dialog of the call overlay that explains a refused access; null without an overlay.
    CallPermissionDialogState* permissionDialog() const;
    void setPermissionDialog(CallPermissionDialogState* dialog);
    // The system's settings page of the application, where the platform has one.
    void openAppSettings();

signals:
    // Another user's service took over, or none after a sign-out.
    void serviceChanged();

private:
    void onUser(const QString& userId);

    ChatsProviders& m_chats;
    Platform m_platform;
    CallSettings m_settings;
    RtcApi m_rtcApi;
    std::unique_ptr<CallService> m_service;
    QPointer<CallPermissionDialogState> m_permissionDialog;
};

}  // namespace veltro
