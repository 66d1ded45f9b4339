/*
 * Keeps the switches that make the server misbehave on request: settings stay until changed or
 * reset, while planned failures are used up one by one. Closing sockets and expiring tokens store
 * nothing and go straight to a hook.
 */
#include "faults/fault_switches.h"

namespace veltro::server {

void FaultSwitches::reset() {
    dropped_.clear();
    delays_.clear();
    failures_.clear();
    refuseAuth_ = false;
    ignorePings_ = false;
}

void FaultSwitches::dropReplies(const QString& requestType, bool drop) {
    if (drop) {
        dropped_.insert(requestType);
    } else {
        dropped_.remove(requestType);
    }
}

void FaultSwitches::delayReplies(const QString& requestType, int milliseconds) {
    if (milliseconds > 0) {
        delays_.insert(requestType, milliseconds);
    } else {
        delays_.remove(requestType);
    }
}

void FaultSwitches::closeAllSockets() {
    if (onCloseAllSockets) onCloseAllSockets();
}

// Replaces the path's earlier plan; the counts do not add up.
void FaultSwitches::failNext(const QString& path, int count, int status, const QString& code) {
    if (count <= 0) {
        failures_.remove(path);
        return;
    }
    failures_.insert(path, {count, {status, code}});
}

void FaultSwitches::expireTokensNow() {
    if (onExpireTokens) onExpireTokens();
}

// With a count of 2, the first call leaves 1, the second reaches 0 and erases the entry, and the
// third returns nothing. The failure is copied out first because erasing destroys it.
std::optional<InjectedFailure> FaultSwitches::takeFailure(const QString& apiPath) {
    auto it = failures_.find(apiPath);
    if (it == failures_.end()) return std::nullopt;
    const InjectedFailure failure = it->failure;
    if (--it->count <= 0) failures_.erase(it);
    return failure;
}

}  // namespace veltro::server
