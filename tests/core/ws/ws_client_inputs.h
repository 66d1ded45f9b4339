#pragma once

#include "core/ws/ws_client.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QStringList>
#include <QTcpServer>

#include <algorithm>
#include <optional>

namespace veltro::test {

// Intervals small enough for tests; the back-off keeps its ratio of 1 to 30.
inline WsSettings quickWsSettings() {
    WsSettings settings;
    settings.authTimeout = std::chrono::milliseconds(2000);
    settings.heartbeatInterval = std::chrono::milliseconds(60000);
    settings.pongTimeout = std::chrono::milliseconds(2000);
    settings.initialBackoff = std::chrono::milliseconds(10);
    settings.maxBackoff = std::chrono::milliseconds(300);
    settings.sendMessageTimeout = std::chrono::milliseconds(2000);
    settings.markReadTimeout = std::chrono::milliseconds(2000);
    settings.requestTimeout = std::chrono::milliseconds(2000);
    return settings;
}

inline WsTokenSource fixedToken(std::optional<QString> token) {
    return [token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
}

inline WsRandomSource fixedRandom(double r) {
    return [r] { return r; };
}

// The delays of the first `count` reconnectScheduled emissions, as "10 20 40" for messages.
inline QString delaysOf(const QSignalSpy& spy, qsizetype count) {
    QStringList delays;
    for (qsizetype i = 0; i < std::min(count, spy.size()); ++i) {
        delays << QString::number(spy.at(i).at(0).toInt());
    }
    return delays.join(QLatin1Char(' '));
}

// A loopback port that refuses connections: one that was free a moment ago.
inline quint16 closedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace veltro::test
