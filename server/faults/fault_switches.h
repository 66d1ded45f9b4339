// The fault switches behind StandInServer::faults().
#pragma once

#include "stand_in_server.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

namespace veltro::server {

// Holds the faults that can be switched on while the server runs. The overriding methods set them
// through the Faults interface, and the const queries let the server ask about them while it
// answers. An InjectedFailure is the status and code to answer with in place of a normal reply.
struct InjectedFailure {
    int status;
    QString code;
};

class FaultSwitches final : public Faults {
public:
    // Hooks for the two actions this class cannot do itself. Left unset, the matching call does
    // nothing.
    std::function<void()> onCloseAllSockets;
    std::function<void()> onExpireTokens;

    void reset() override;
    void dropReplies(const QString& requestType, bool drop = true) override;
    void delayReplies(const QString& requestType, int milliseconds) override;
    void refuseAuth(bool refuse = true) override { refuseAuth_ = refuse; }
    void ignorePings(bool ignore = true) override { ignorePings_ = ignore; }
    void closeAllSockets() override;
    void failNext(const QString& path, int count, int status, const QString& code) override;
    void expireTokensNow() override;

    bool repliesDropped(const QString& type) const { return dropped_.contains(type); }
    // 0 means that no delay is set for the type.
    int replyDelay(const QString& type) const { return delays_.value(type, 0); }
    bool authRefused() const { return refuseAuth_; }
    bool pingsIgnored() const { return ignorePings_; }
    // Consumes one injected failure of the path, if any is left.
    std::optional<InjectedFailure> takeFailure(const QString& apiPath);

private:
    // An entry exists only while its count is above 0.
    struct Pending {
        int count;
        InjectedFailure failure;
    };
    QSet<QString> dropped_;
    QHash<QString, int> delays_;
    QHash<QString, Pending> failures_;
    bool refuseAuth_ = false;
    bool ignorePings_ = false;
};

}  // namespace veltro::server
