/*
 * Decides which picture a photo or video view should show and follows the local store's answer
 * about its files. A new message leads to lookUp, which asks the store when the pair of ids has
 * changed; the answer's signal is forwarded as changed, and source and localPath are then worked
 * out afresh by choosePicture. Under QML the first lookup waits for componentComplete, so the
 * initial bindings are all in place by then.
 */
#include "features/conversation/ui/media/media_picture_state.h"

#include "core/logging/log_categories.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/record_equality.h"
#include "features/conversation/ui/media/media_bubble_values.h"

namespace veltro {

namespace {

QString sourceName(PictureSource source) {
    switch (source) {
        case PictureSource::localThumb:
            return QStringLiteral("localThumb");
        case PictureSource::localMain:
            return QStringLiteral("localMain");
        case PictureSource::remoteThumb:
            return QStringLiteral("remoteThumb");
        case PictureSource::remotePoster:
            return QStringLiteral("remotePoster");
        case PictureSource::placeholder:
            break;
    }
    return QStringLiteral("placeholder");
}

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

}  // namespace

MediaPictureState::MediaPictureState(ChatsProviders* chats, QObject* parent)
    : QObject(parent), m_chats(chats) {}

MediaPictureState::~MediaPictureState() = default;

void MediaPictureState::classBegin() {
    // The flag starts out true, so an object made in plain C++ looks up at once; QML calls this
    // before assigning properties, which holds lookups back until completion.
    m_complete = false;
    if (!m_chats) m_chats = ChatsProviders::forObject(this);
}

void MediaPictureState::componentComplete() {
    m_complete = true;
    lookUp();
    emit changed();
}

void MediaPictureState::setMessage(const QVariant& message) {
    // Anything but a MessageRecord counts as no message and is replaced by a default record, so
    // the getters still have something to read.
    const bool hasMessage = message.metaType() == QMetaType::fromType<MessageRecord>();
    const MessageRecord record = hasMessage ? message.value<MessageRecord>() : MessageRecord();
    // A hidden view is handed its null again on every change of its bubble.
    if (hasMessage == m_hasMessage && sameMessage(record.message(), m_message.message())) return;
    m_hasMessage = hasMessage;
    m_message = record;
    emit messageChanged();
    lookUp();
    emit changed();
}

// The store's key doesn't depend on this flag, so the choice is redone from the same answer
// without another lookup.
void MediaPictureState::setAlbumTile(bool albumTile) {
    if (albumTile == m_albumTile) return;
    m_albumTile = albumTile;
    emit changed();
}

// A new lookup only when the key changed: a record that changes otherwise keeps its answer. The
// caller announces the change, once for the new record and its lookup together.
void MediaPictureState::lookUp() {
    if (!m_complete) return;
    const Message& message = m_message.message();
    const std::optional<QString> attachment =
        message.media ? nonEmpty(message.media->attachmentId) : std::nullopt;
    const std::optional<QString> client = nonEmpty(message.clientMsgId);
    // m_looked tells "not asked yet" apart from "asked with both ids missing", since the stored
    // keys are empty in both cases.
    if (m_looked && attachment == m_keyAttachment && client == m_keyClient) return;
    m_looked = true;
    m_keyAttachment = attachment;
    m_keyClient = client;
    // The old lookup is shared and may live on with another holder; without the disconnect its
    // changes would still be announced here.
    disconnect(m_pathsChanged);
    m_paths.reset();
    // Either id is enough to ask. A message sent from this device may have just its client message
    // id until the attachment id arrives, which then changes the key.
    if (m_chats && (attachment || client)) {
        try {
            // If this throws, m_paths stays null from the reset above, so source() goes on without
            // local files instead of reporting "lookup".
            m_paths = m_chats->localMediaPaths(MediaPathsKey{attachment, client});
            m_pathsChanged =
                connect(m_paths.get(), &AsyncState::changed, this, &MediaPictureState::changed);
        } catch (const std::exception& e) {
            // Without a local store nothing is stored on this device: the signed addresses serve.
            qCDebug(lcScreens).noquote()
                << QStringLiteral("media picture: no local lookup: ") + QString::fromUtf8(e.what());
        }
    }
}

QString MediaPictureState::source() const {
    if (!m_hasMessage) return QStringLiteral("none");
    // Checked before choosing, because a remote source named now could start a download of a
    // picture that is already stored.
    if (m_paths && m_paths->isLoading()) return QStringLiteral("lookup");
    // Two levels are folded into one: a lookup that has no value and a lookup that found no files
    // both give nullopt.
    const std::optional<MediaLocalPaths> paths =
        m_paths && m_paths->value() ? *m_paths->value() : std::nullopt;
    return sourceName(choosePicture(m_message.message(), paths, m_albumTile).source);
}

QString MediaPictureState::localPath() const {
    const std::optional<MediaLocalPaths> paths =
        m_paths && m_paths->value() ? *m_paths->value() : std::nullopt;
    // The path comes from the same choice as source(), and is empty when that choice is remote or
    // the placeholder.
    return choosePicture(m_message.message(), paths, m_albumTile).localPath;
}

QString MediaPictureState::attachmentId() const {
    // Going through the gallery item turns a missing attachment id into an empty string.
    return galleryItemOf(m_message.message()).attachmentId();
}

QString MediaPictureState::clientMsgId() const {
    return m_message.message().clientMsgId.value_or(QString());
}

bool MediaPictureState::isVideo() const {
    return m_message.message().kind == MessageKind::video;
}

bool MediaPictureState::pending() const {
    return m_message.message().status == MessageStatus::pending;
}

double MediaPictureState::aspect() const {
    return mediaAspect(m_message.message().media);
}

QString MediaPictureState::heroTag() const {
    return mediaHeroTag(galleryItemOf(m_message.message()));
}

QVariantList MediaPictureState::galleryItems() const {
    return galleryItemsToVariant({galleryItemOf(m_message.message())});
}

}  // namespace veltro
