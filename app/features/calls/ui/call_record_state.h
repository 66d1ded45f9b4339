#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veltro {

// What a call record in the conversation says: the kind of call, its duration once it was
// talked, and whether it is shown as a missed one.
class CallRecordState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status MEMBER m_status NOTIFY changed)  // "ended", "missed", "canceled"
    Q_PROPERTY(qint64 durationMs MEMBER m_durationMs NOTIFY changed)
    Q_PROPERTY(bool own MEMBER m_own NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool alert READ alert NOTIFY changed)
public:
    using QObject::QObject;

    static QString textFor(const QString& status, qint64 durationMs, bool own);
    // Missed and cancelled calls of the other party show in red.
    static bool alertFor(const QString& status, bool own);

    QString text() const { return textFor(m_status, m_durationMs, m_own); }
    bool alert() const { return alertFor(m_status, m_own); }

signals:
    void changed();

private:
    QString m_status = QStringLiteral("ended");
    qint64 m_durationMs = 0;
    bool m_own = false;
};

}  // namespace veltro
