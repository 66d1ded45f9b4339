#pragma once

#include "core/data/user.h"
#include "features/chats/data/chat.h"
#include "features/chats/data/message.h"
#include "features/chats/ui/search/chats_state_base.h"
#include "features/conversation/ui/composer/composer_text.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <optional>

namespace veltro {

// What the composer writes through. Made from QML, the state takes the session's
// synchronisation service, socket and local store; a test hands in its own.
struct ComposerServices {
    std::function<QCoro::Task<>(QString chatId, QString text, std::optional<qint64> replyToSeq)>
        sendText;
    std::function<QCoro::Task<>(QString chatId, qint64 seq, QString text)> editMessage;
    std::function<void(QString chatId)> typing;
    std::function<QCoro::Task<std::optional<QString>>(QString chatId)> getDraft;
    // Not awaited by the composer.
    std::function<QCoro::Task<>(QString chatId, QString text)> setDraft;
};

struct ComposerSettings {
    std::chrono::milliseconds draftSaveDelay{400};  // after the last keystroke
    std::chrono::milliseconds typingWindow{3000};   // at most one typing notice per window
};

// The composer of one open chat: its text (as the field last reported it, or as the state put
// it there), the reply or edit target (never both), the mention suggestions, the per-chat draft
// and the typing notices. Text the state puts into the field itself (a draft, an edit, a
// mention, an emoji) is no change of the user's: it saves no draft, sends no typing notice and
// leaves the suggestions until the next keystroke.
class ComposerState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    // The screen's ChatRecord, or null while the chat is not loaded.
    Q_PROPERTY(QVariant chat READ chatRecord WRITE setChatRecord NOTIFY chatChanged)
    Q_PROPERTY(QString currentUserId READ currentUserId WRITE setCurrentUserId NOTIFY chatChanged)

    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // The microphone instead of the send button: nothing edited, a blank text, an empty tray.
    Q_PROPERTY(bool offersVoice READ offersVoice NOTIFY offersVoiceChanged)

    Q_PROPERTY(bool replying READ replying NOTIFY targetChanged)
    Q_PROPERTY(QString replySender READ replySender NOTIFY replyBarChanged)
    Q_PROPERTY(QString replyPreview READ replyPreview NOTIFY targetChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY targetChanged)
    // The edited message's text as it was when the edit started.
    Q_PROPERTY(QString editPreview READ editPreview NOTIFY targetChanged)

    // How many items the chat's attachment tray holds (the tray tells): with any, a send sends
    // the tray as an album with the text as its caption.
    Q_PROPERTY(int attachmentCount READ attachmentCount WRITE setAttachmentCount NOTIFY
                   attachmentCountChanged)

    // Each entry: id, username, displayName, avatarKey ("" when none); at most six.
    Q_PROPERTY(QVariantList mentionMatches READ mentionMatches NOTIFY mentionMatchesChanged)
public:
    explicit ComposerState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                           ComposerServices composerServices = {}, ComposerSettings settings = {},
                           QObject* parent = nullptr);
    // Saves the draft of a screen that closes.
    ~ComposerState() override;

    void classBegin() override;
    void setSettings(ComposerSettings settings) { m_settings = settings; }

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);
    QVariant chatRecord() const;
    void setChatRecord(const QVariant& record);
    void setChat(std::optional<Chat> chat);
    QString currentUserId() const { return m_me; }
    void setCurrentUserId(const QString& userId);

    QString text() const { return m_value.text; }
    int attachmentCount() const { return m_attachmentCount; }
    void setAttachmentCount(int count);
    // For the sends of the attach menu: the trimmed text as a caption (the field and the stored
    // draft are cleared), and the reply target's seq (the target is cleared; none without one).
    QString takeCaption();
    std::optional<qint64> takeReplyTarget();
    bool offersVoice() const;
    bool replying() const { return m_replyTo.has_value(); }
    QString replySender() const;
    QString replyPreview() const { return m_replyTo ? m_replyTo->previewText() : QString(); }
    bool editing() const { return m_editing.has_value(); }
    QString editPreview() const { return m_editing ? m_editing->text : QString(); }
    QVariantList mentionMatches() const;
    const QList<User>& mentionUsers() const { return m_mentionMatches; }
    const std::optional<Message>& replyTo() const { return m_replyTo; }
    const std::optional<Message>& editTarget() const { return m_editing; }

    // Every change the user makes to the field, with its selection and caret.
    Q_INVOKABLE void userEdited(const QString& text, int selectionStart, int selectionEnd,
                                int cursorPosition);
    void userEdited(const ComposerText& value);
    // Enter and the send button.
    Q_INVOKABLE void send();
    // The message menu's reply and edit (a MessageRecord), and the bars' close buttons.
    Q_INVOKABLE void startReply(const QVariant& message);
    void startReply(const Message& message);
    Q_INVOKABLE void cancelReply();
    Q_INVOKABLE void startEdit(const QVariant& message);
    void startEdit(const Message& message);
    Q_INVOKABLE void cancelEdit();
    // A suggestion picked (its row), applied at the field's caret as it is now.
    Q_INVOKABLE void applyMention(int row, const QString& text, int selectionStart,
                                  int selectionEnd, int cursorPosition);
    void applyMention(const User& user, const ComposerText& value);
    // An emoji or any text put in place of the field's selection.
    Q_INVOKABLE void insertText(const QString& inserted, const QString& text, int selectionStart,
                                int selectionEnd, int cursorPosition);
    // Saves the field's text as the draft at once (the screen closes).
    Q_INVOKABLE void flushDraft();

signals:
    void chatIdChanged();
    void chatChanged();
    void textChanged();
    void offersVoiceChanged();
    void targetChanged();
    void replyBarChanged();
    void mentionMatchesChanged();
    // The state put this text into the field; the caret goes to `cursorPosition`.
    void textReplaced(const QString& text, int cursorPosition);
    void focusRequested();
    // A text went out: the list scrolls to the newest message.
    void sentToBottom();
    void attachmentCountChanged();
    // A send with a non-empty tray: the tray goes out as an album. `replyToSeq` is the reply
    // target's seq, or undefined.
    void albumRequested(const QString& caption, const QVariant& replyToSeq);

private:
    void attach() override;
    void scheduleDraftSave();
    void saveDraft();
    void saveUnsavedDraft();
    // The field now holds text of the user's for the draft (an edit's text never is).
    void markDraftUnsaved();
    void clearDraft();
    void restoreDraft();
    QCoro::Task<> runRestoreDraft();
    QCoro::Task<> runSend(QString text, std::optional<qint64> replyToSeq);
    QCoro::Task<> runEdit(qint64 seq, QString text);
    void replaceText(const ComposerText& value);
    void setText(const ComposerText& value);
    void updateMentionMatches();
    void setMentionMatches(QList<User> matches);
    bool attachmentTrayEmpty() const { return m_attachmentCount == 0; }

    ComposerServices m_services;
    ComposerSettings m_settings;
    QString m_chatId;
    std::optional<Chat> m_chat;
    QString m_me;

    ComposerText m_value;
    // The field holds text of the user's that the draft does not have yet.
    bool m_draftUnsaved = false;
    bool m_offersVoice = true;
    int m_attachmentCount = 0;
    std::optional<Message> m_replyTo;
    std::optional<Message> m_editing;
    QList<User> m_mentionMatches;
    QTimer m_draftTimer;
    QTimer m_typingTimer;
};

}  // namespace veltro
