#include "features/calls/call_service.h"

namespace veltro {

CallService& CallService::forObject(const QObject*) {
    static CallService service;
    return service;
}

QCoro::Task<CallPermissionResult> CallService::checkCallPermissions(bool) {
    co_return CallPermissionResult::Granted;
}

QCoro::Task<bool> CallService::startCall(QString, QString, QString, bool) { co_return false; }

}  // namespace veltro
