#pragma once

#include "core/ws/ws_client.h"

#include <QTest>

namespace veltro::test {

// Runs the event loop until `ws` is connected; false after `timeoutMs`. For fixtures, which
// cannot fail a test themselves; a test function uses QTRY_COMPARE on the state instead.
inline bool waitConnected(const WsClient& ws, int timeoutMs = 5000) {
    return QTest::qWaitFor([&ws] { return ws.state() == WsState::connected; }, timeoutMs);
}

}  // namespace veltro::test
