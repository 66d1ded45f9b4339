#pragma once

#include "core/async/async_value.h"
#include "features/chats/data/folder_models.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

class FoldersApi;

// The folder that filters the chat list; none means all chats.
class FolderSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::optional<QString> selectedId() const { return m_selected; }
    void select(std::optional<QString> folderId);

signals:
    void changed();

private:
    std::optional<QString> m_selected;
};

// The user's folders in the server's order. Every change is a REST call followed by a reload;
// nothing changes here before the server answers. A failed load becomes the error state.
class FoldersNotifier : public AsyncValue<QList<Folder>> {
public:
    FoldersNotifier(FoldersApi& api, FolderSelection& selection, QObject* parent = nullptr);

    // Who is signed in changed: nobody gives an empty list without a request, a user a load.
    void rebuild(const QString& userId);

    QCoro::Task<> refresh();
    QCoro::Task<Folder> create(QString name, std::optional<QString> emoji = std::nullopt);
    QCoro::Task<> editFolder(QString folderId, QString name, QString emoji);
    QCoro::Task<> setChats(QString folderId, QList<QString> chatIds);
    QCoro::Task<> deleteFolder(QString folderId);

private:
    QCoro::Task<> load(quint64 generation);

    FoldersApi& m_api;
    FolderSelection& m_selection;
    QString m_userId;
    quint64 m_generation = 0;  // a load of an earlier sign-in is dropped
};

}  // namespace veltro
