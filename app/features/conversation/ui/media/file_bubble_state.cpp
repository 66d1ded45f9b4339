/*
 * Derives a file bubble's texts and icon from its message on each read, and opens the file by
 * asking the URL cache for an address and passing it to the system's opener. open() raises the
 * opening flag and starts a detached coroutine, which lowers the flag when it ends and shows a
 * message on failure. The coroutine can outlive the bubble, so it checks its owner before touching
 * members after the wait.
 */
#include "features/conversation/ui/media/file_bubble_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/text/direction_controls.h"
#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "features/conversation/ui/media/media_bubble_values.h"
#include "features/media/media_providers.h"
#include "features/media/media_url_cache.h"
#include "platform/url_opener.h"

namespace veltro {

namespace {

const QString kCannotOpen = QStringLiteral("Не удалось открыть файл");
const QString kCannotDownload = QStringLiteral("Не удалось скачать файл");

// The member pointer chooses which text of the media to read. Missing media, a missing field and
// an empty string all come back as nullopt, so callers have one case to handle.
std::optional<QString> mediaText(const Message& message,
                                 std::optional<QString> MessageMedia::*field) {
    if (!message.media) return std::nullopt;
    const std::optional<QString>& text = (*message.media).*field;
    return text && !text->isEmpty() ? text : std::nullopt;
}

// The sender's name or caption as it may be shown: without the controls that could make
// "report<RLO>exe.txt" read as "reporttxt.exe".
std::optional<QString> shownText(const Message& message,
                                 std::optional<QString> MessageMedia::*field) {
    // Emptiness is tested after the controls are removed, so a name made up of nothing else also
    // gets the caller's fallback.
    const QString text = withoutDirectionControls(mediaText(message, field).value_or(QString()));
    return !text.isEmpty() ? std::optional<QString>(text) : std::nullopt;
}

}  // namespace

FileBubbleState::FileBubbleState(ScreenServices* services, std::shared_ptr<MediaUrlCache> urls,
                                 QObject* parent)
    : QObject(parent), m_services(services), m_urls(std::move(urls)) {}

FileBubbleState::~FileBubbleState() = default;

void FileBubbleState::classBegin() {
    // Services passed to the constructor are kept; the lookup through the engine fills in just
    // what is missing.
    if (!m_services) m_services = ScreenServices::forObject(this);
    if (!m_urls) {
        if (MediaProviders* media = MediaProviders::forObject(this))
            m_urls = media->mediaUrlCache();
    }
}

void FileBubbleState::setMessage(const MessageRecord& message) {
    m_message = message;
    emit changed();
}

QString FileBubbleState::name() const {
    return shownText(m_message.message(), &MessageMedia::name).value_or(QStringLiteral("Файл"));
}

QString FileBubbleState::sizeText() const {
    const Message& message = m_message.message();
    // A missing size shows a plain word, whereas a known size of 0 is formatted as "0 Б".
    if (!message.media || !message.media->size) return QStringLiteral("файл");
    return formatFileBytes(*message.media->size);
}

QString FileBubbleState::icon() const {
    return fileIconFor(shownText(m_message.message(), &MessageMedia::name).value_or(QString()));
}

QString FileBubbleState::caption() const {
    return shownText(m_message.message(), &MessageMedia::caption).value_or(QString());
}

bool FileBubbleState::pending() const {
    return m_message.message().status == MessageStatus::pending;
}

// Uses the same test as open(), so the property and the tap agree on an empty attachment id.
bool FileBubbleState::openable() const {
    return mediaText(m_message.message(), &MessageMedia::attachmentId).has_value();
}

void FileBubbleState::setOpening(bool opening) {
    if (opening == m_opening) return;
    m_opening = opening;
    emit openingChanged();
}

void FileBubbleState::open() {
    const std::optional<QString> attachmentId =
        mediaText(m_message.message(), &MessageMedia::attachmentId);
    if (!attachmentId || m_opening) return;
    // Raised before the coroutine starts, because it may finish without suspending; setting the
    // flag afterwards would leave it stuck on.
    setOpening(true);
    startDetached(openFile(*attachmentId));
}

// The id is taken by value so that the coroutine owns its copy across the wait, even if the bubble
// is given another message.
QCoro::Task<> FileBubbleState::openFile(QString attachmentId) {
    const OwnerGuard self(this);
    // This local share keeps the cache alive until the request ends, even when the bubble and its
    // own share are gone.
    const std::shared_ptr<MediaUrlCache> cache = m_urls;
    QString failure;
    try {
        if (!cache) throw std::runtime_error("no signed addresses");
        QCoro::Task<MediaUrls> asking = cache->urls(attachmentId);
        const MediaUrls urls = co_await std::move(asking);
        // From here on members are read, which is valid only while the bubble exists.
        if (self.gone()) co_return;
        platform::UrlOpener* opener = m_services ? m_services->urlOpener() : nullptr;
        if (!opener || !opener->open(QUrl(urls.url))) failure = kCannotOpen;
    } catch (const std::exception& e) {
        qCDebug(lcScreens).noquote() << QStringLiteral("file bubble: opening the file failed: ") +
                                            QString::fromUtf8(e.what());
        failure = kCannotDownload;
    }
    // Needed again here because an exception from the wait skips the check above.
    if (self.gone()) co_return;
    setOpening(false);
    if (!failure.isEmpty() && m_services && m_services->messages())
        m_services->messages()->show(failure);
}

}  // namespace veltro
