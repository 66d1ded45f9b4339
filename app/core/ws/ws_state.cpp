/*
 * Maps each connection state to a fixed text.
 */
#include "core/ws/ws_state.h"

namespace veltro {

QString toString(WsState state) {
    switch (state) {
        case WsState::disconnected:
            return QStringLiteral("WsState.disconnected");
        case WsState::connecting:
            return QStringLiteral("WsState.connecting");
        case WsState::authenticating:
            return QStringLiteral("WsState.authenticating");
        case WsState::connected:
            return QStringLiteral("WsState.connected");
    }
    // Reached only by a value outside the four enumerators, such as one cast from an integer; it
    // reads as disconnected.
    return QStringLiteral("WsState.disconnected");
}

}  // namespace veltro
