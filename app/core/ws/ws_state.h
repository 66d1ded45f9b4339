#pragma once

#include <QMetaType>
#include <QString>

namespace veltro {

// The state of the WebSocket connection. Only equality with `connected` matters to others.
enum class WsState { disconnected, connecting, authenticating, connected };

// "WsState.connected" and so on.
QString toString(WsState state);

}  // namespace veltro

Q_DECLARE_METATYPE(veltro::WsState)
