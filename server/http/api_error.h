// A refusal that becomes the error envelope {"error": {"code", "message"}} with its status.
#pragma once

#include <QString>

#include <exception>

namespace veltro::server {

// Lets a handler end a request by throwing the HTTP status, a code for programs and a text for
// people. The helpers fill in the usual pairs of status and code; they only build the error, so
// the caller must write throw in front.
struct ApiError : std::exception {
    ApiError(int status, QString code, QString message)
        : status(status), code(std::move(code)), message(std::move(message)) {}
    // The same text for all errors; the details are in the fields below.
    const char* what() const noexcept override { return "api error"; }

    int status;
    QString code;
    QString message;
};

inline ApiError badRequest(const QString& message) {
    return ApiError(400, QStringLiteral("validation_error"), message);
}
inline ApiError notFound(const QString& message = QStringLiteral("not found")) {
    return ApiError(404, QStringLiteral("not_found"), message);
}
inline ApiError forbidden(const QString& message = QStringLiteral("forbidden")) {
    return ApiError(403, QStringLiteral("forbidden"), message);
}

}  // namespace veltro::server
