#pragma once

#include "features/chats/providers/qml_records.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>

#include <optional>

namespace veltro {

class ChatsProviders;

// What a poll's body shows of its message, and its two actions: a tap on an option votes (the
// selection rules of pollSelectionAfterTap) and the author closes the poll. The counts change
// only through the store: a vote is written there at once by the synchronisation, a close when
// the server's update arrives.
class PollBubbleState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(veltro::MessageRecord message READ message WRITE setMessage NOTIFY valuesChanged)

    Q_PROPERTY(bool hasPoll READ hasPoll NOTIFY valuesChanged)
    Q_PROPERTY(QString question READ question NOTIFY valuesChanged)
    Q_PROPERTY(bool multi READ multi NOTIFY valuesChanged)
    Q_PROPERTY(bool anonymous READ anonymous NOTIFY valuesChanged)
    Q_PROPERTY(bool closed READ closed NOTIFY valuesChanged)
    // One map per option in list order: id, text, count, percent (whole number), share (0 to 1),
    // chosen.
    Q_PROPERTY(QVariantList options READ options NOTIFY valuesChanged)
    Q_PROPERTY(QString votersLabel READ votersLabel NOTIFY valuesChanged)
    // The current user sent the poll and it is still open.
    Q_PROPERTY(bool canClose READ canClose NOTIFY valuesChanged)
public:
    // QML finds the providers of its engine; a test passes them.
    explicit PollBubbleState(ChatsProviders* chats = nullptr, QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    const MessageRecord& message() const { return m_message; }
    void setMessage(const MessageRecord& message);

    bool hasPoll() const { return poll() != nullptr; }
    QString question() const;
    bool multi() const { return hasPoll() && poll()->multi; }
    bool anonymous() const { return hasPoll() && poll()->anonymous; }
    bool closed() const { return hasPoll() && poll()->closedAt.has_value(); }
    QVariantList options() const;
    QString votersLabel() const;
    bool canClose() const;

    // Votes as a tap on the option asks; nothing once the poll is closed.
    Q_INVOKABLE void tap(const QString& optionId);
    // Asks the server to close the poll; a refusal shows nothing.
    Q_INVOKABLE void close();

signals:
    void valuesChanged();

private:
    const PollData* poll() const;
    void attach(ChatsProviders* chats);

    QPointer<ChatsProviders> m_chats;
    MessageRecord m_message;
    QString m_me;
};

}  // namespace veltro
