#pragma once

#include "features/media/media_urls.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace veltro {

class ApiClient;

struct ThumbRequest {
    QString mime = QStringLiteral("image/jpeg");
    qint64 size = 0;
};

// The body of the upload ticket request.
struct UploadRequest {
    QString kind{};
    QString mime{};
    qint64 size = 0;
    std::optional<qint64> width{};
    std::optional<qint64> height{};
    std::optional<qint64> durationMs{};
    std::optional<ThumbRequest> thumb{};
};

struct UploadTicket {
    QString attachmentId{};
    QString uploadUrl{};
    std::optional<QString> thumbUploadUrl{};
};

struct MediaApiSettings {
    // A PUT to a signed address that sends nothing for this long fails as a network error.
    std::chrono::milliseconds uploadStallTimeout{30000};
};

// The media calls of the REST API, and the PUTs of files to the signed addresses they hand out.
// The signed addresses get a plain HTTP client: no base URL, no bearer token. Every failure is
// an ApiException.
class MediaApi : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(double fraction)>;

    explicit MediaApi(std::shared_ptr<ApiClient> client, MediaApiSettings settings = {},
                      QObject* parent = nullptr);

    QCoro::Task<UploadTicket> createUpload(UploadRequest request);
    // Streams the file from disk as the body, with an explicit length. Progress gets
    // sent / total while the total is known.
    QCoro::Task<> putFile(QUrl url, QString path, QString contentType,
                          Progress onProgress = nullptr);
    QCoro::Task<> completeUpload(QString attachmentId);
    QCoro::Task<MediaUrls> getUrls(QString attachmentId);

private:
    std::shared_ptr<ApiClient> m_client;
    MediaApiSettings m_settings;
    QNetworkAccessManager m_plain;
};

}  // namespace veltro
