#pragma once

#include "features/chats/ui/search/chats_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QAbstractItemModel;

namespace veltro {

class ActiveChatsModel;

// Creates or edits one folder: its emoji, its name and the chats it holds, then saves or
// deletes it on the server. The sheet closes on `closeRequested`; a failed save keeps it open
// with what was entered.
class FolderEditorState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    // The folder being edited, as the folder list hands it out (id, name, emoji, chatIds); an
    // empty map creates one.
    Q_PROPERTY(QVariantMap existing READ existing WRITE setExisting NOTIFY existingChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY existingChanged)
    // Both are cut to their limits in characters as the user sees them.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY emojiChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectedChanged)
    // The chats that can be put in a folder: the list's chats that are not archived.
    Q_PROPERTY(QAbstractItemModel* chats READ chatsModel NOTIFY chatsModelChanged)
public:
    static constexpr int kEmojiLimit = 4;
    static constexpr int kNameLimit = 64;

    explicit FolderEditorState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                               QObject* parent = nullptr);
    ~FolderEditorState() override;

    QVariantMap existing() const { return m_existing; }
    void setExisting(const QVariantMap& folder);
    bool editing() const { return !m_folderId.isEmpty(); }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString emoji() const { return m_emoji; }
    void setEmoji(const QString& emoji);
    QStringList selectedIds() const { return QStringList(m_selected.cbegin(), m_selected.cend()); }
    QAbstractItemModel* chatsModel() const;

    Q_INVOKABLE bool isSelected(const QString& chatId) const { return m_selected.contains(chatId); }
    Q_INVOKABLE void toggle(const QString& chatId);
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();

signals:
    void existingChanged();
    void nameChanged();
    void emojiChanged();
    void selectedChanged();
    void chatsModelChanged();
    void closeRequested();

protected:
    void attach() override;

private:
    QCoro::Task<void> store(QString name, QString emoji, QList<QString> chatIds);

    QVariantMap m_existing;
    QString m_folderId;
    QString m_createdId;  // made by this sheet while its chats could not be stored yet
    QString m_name;
    QString m_emoji;
    QSet<QString> m_selected;  // may name archived chats or chats not stored here: they stay
    std::unique_ptr<ActiveChatsModel> m_chatsModel;
};

}  // namespace veltro
