#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace veltro {

// A request over the WebSocket that got no reply in time ("pin ack timeout").
class WsTimeoutError : public std::runtime_error {
public:
    explicit WsTimeoutError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A request that was refused ("vote error: {...}") or ended by disposal ("disposed").
class WsStateError : public std::runtime_error {
public:
    explicit WsStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A reply whose payload has the wrong JSON type.
class WsReplyTypeError : public std::runtime_error {
public:
    explicit WsReplyTypeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A message the server refused to accept.
class WsSendRejected : public std::exception {
public:
    WsSendRejected(QString code, QString message)
        : m_code(std::move(code)), m_message(std::move(message)), m_what(toString().toUtf8()) {}

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    // "WsSendRejected(<code>): <message>"
    QString toString() const {
        return QStringLiteral("WsSendRejected(") + m_code + QStringLiteral("): ") + m_message;
    }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QString m_message;
    QByteArray m_what;
};

}  // namespace veltro
