#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>

namespace veltro {

class ChatsProviders;

// The forward picker's list: the user's chats that a forward may go to, narrowed by the search
// text, following the store live while the picker is open.
class ForwardPickerState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY chatsChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY chatsChanged)
    // Each row: id, title, avatarSeed, avatarKey; in the store's order.
    Q_PROPERTY(QVariantList chats READ chats NOTIFY chatsChanged)
public:
    // QML finds the providers of its engine; a test passes them.
    explicit ForwardPickerState(ChatsProviders* providers = nullptr, QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool loading() const;
    bool failed() const;
    QVariantList chats() const { return m_rows; }

    void classBegin() override;
    void componentComplete() override {}

signals:
    void queryChanged();
    void chatsChanged();

private:
    void follow();
    void refilter();

    QPointer<ChatsProviders> m_providers;
    QString m_query;
    QVariantList m_rows;
};

}  // namespace veltro
