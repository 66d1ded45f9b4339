#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace veltro {

enum class CallPhase { Idle, Outgoing, Incoming, Connecting, Active, Ended };

enum class CallPermissionResult { Granted, Denied, PermanentlyDenied };

// One published state of the call. The idle value has no texts, no flags and no elapsed time.
struct CallState {
    CallPhase phase = CallPhase::Idle;
    std::optional<QString> callId;
    std::optional<QString> chatId;
    std::optional<QString>
        peerUserId;  // the callee of an outgoing call, the caller of an incoming one
    std::optional<QString> peerName;  // as given to startCall; none for incoming calls
    bool video = false;
    bool isCaller = false;
    bool micMuted = false;
    bool camOff = false;
    std::chrono::milliseconds elapsed{0};  // since the connection came up
    std::optional<QString> reason;         // why the call ended

    // The same call in another phase; the call's identity is kept.
    CallState withPhase(CallPhase next) const {
        CallState copy = *this;
        copy.phase = next;
        return copy;
    }

    static CallState ended(QString why) {
        CallState state;
        state.phase = CallPhase::Ended;
        state.reason = std::move(why);
        return state;
    }

    friend bool operator==(const CallState&, const CallState&) = default;
};

}  // namespace veltro
