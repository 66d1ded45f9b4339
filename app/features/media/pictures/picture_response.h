#pragma once

#include <QImage>
#include <QQuickImageResponse>
#include <QRecursiveMutex>
#include <QString>

#include <memory>

namespace veltro {

class PictureResponse;

// What the work behind an image provider's answer (on the UI thread, then on the thread pool)
// shares with the answer: the engine may cancel it or delete it (shutting down) before the
// work ends, and a result that arrives after that is dropped.
struct PictureJob {
    QRecursiveMutex mutex;
    PictureResponse* response = nullptr;
    bool cancelled = false;

    // Hands the picture (null: failed with `error`) to the answer, once; later calls do nothing.
    void finish(const QImage& image, const QString& error);
    bool isCancelled();
};

// An image provider's answer that its job fills in later, from any thread.
class PictureResponse : public QQuickImageResponse {
public:
    PictureResponse();
    ~PictureResponse() override;

    std::shared_ptr<PictureJob> job() const { return m_job; }

    QQuickTextureFactory* textureFactory() const override;
    QString errorString() const override { return m_error; }
    void cancel() override;

private:
    friend struct PictureJob;
    void deliver(const QImage& image, const QString& error);

    std::shared_ptr<PictureJob> m_job;
    QImage m_image;
    QString m_error;
};

}  // namespace veltro
