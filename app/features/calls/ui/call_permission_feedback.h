#pragma once

#include "features/calls/data/call_state.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>

namespace veltro {

class TransientMessages;

// Tells the user why a call cannot start, in the window of `context`: nothing when access was
// granted, a message at the bottom of the window when it was refused, and when it was refused
// for good the dialog that leads to the system's settings. Done when the dialog has closed.
// `messages` is the bar the message goes to; by default that of `context`'s window.
QCoro::Task<void> handleCallPermissionResult(const QObject* context, CallPermissionResult result,
                                             bool video, TransientMessages* messages = nullptr);

// The same for screens that learn of a refusal by a signal.
class CallPermissionFeedback : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;

    Q_INVOKABLE void refused(bool permanently, bool video);
};

// The message of a refused microphone (and camera, for a video call).
QString callPermissionRefusedText(bool video);

}  // namespace veltro
