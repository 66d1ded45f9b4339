#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace veltro {

enum class CallPermissionResult { Granted, Denied, PermanentlyDenied };

// The one call the signed-in user can have at a time. Until the calls themselves land this holds
// only what the screens that start a call need, and no call ever starts.
class CallService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The service of the session that `context`'s engine shows.
    static CallService& forObject(const QObject* context);

    // Checks the microphone, and the camera when `video` is set.
    QCoro::Task<CallPermissionResult> checkCallPermissions(bool video);
    // True when the call started.
    QCoro::Task<bool> startCall(QString chatId, QString userId, QString peerName, bool video);
};

}  // namespace veltro
