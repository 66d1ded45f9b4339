#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>

namespace veltro {

// The one error type of REST calls: a server error code (or "network" / "unknown") and a message.
class ApiException : public std::exception {
public:
    ApiException(QString code, QString message);

    // From a failed response: the error envelope {"error": {"code", "message"}} when there is
    // one, else ("unknown", "HTTP <status>").
    static ApiException fromResponse(const QJsonValue& body, std::optional<int> status);
    static ApiException network();
    static ApiException unknown();

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    // The HTTP status of the failed response; none when there was no response.
    std::optional<int> status() const { return m_status; }
    // The text the screens show.
    QString humanMessage() const;
    // "ApiException(<code>): <message>"
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QString m_message;
    std::optional<int> m_status;
    QByteArray m_what;
};

}  // namespace veltro
