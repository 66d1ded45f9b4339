// Builds the content the server stores for a message from what a client sends: the fields its
// kind defines, checked and within their limits, completed with what the server knows
// (attachment metadata, a forward's real origin, live location times).
#pragma once

#include <QJsonObject>
#include <QString>

namespace veltro::server {

struct ServerContext;

inline constexpr int kMaxMessageText = 4096;
inline constexpr int kMaxCaption = 1024;

// Throws ApiError for content that does not fit its kind. Polls are not stored here.
QJsonObject checkedContent(ServerContext& ctx, qint64 chatId, qint64 senderId, const QString& kind,
                           const QJsonObject& content, qint64 now);

}  // namespace veltro::server
