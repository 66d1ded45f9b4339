#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QString>

namespace veltro {

// One thing a painted row draws (a marker, a text, a pill), under its key as objectName: where
// it is drawn in the row, in which colour, with which text, and whether it is drawn at all. It
// draws nothing itself; it lets the row's parts be found by their keys like items.
class TileMark : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QRectF rect READ rect NOTIFY changed)
public:
    struct Look {
        bool visible = false;
        QString text;
        QColor color;
        QRectF rect;
        friend bool operator==(const Look&, const Look&) = default;
    };

    TileMark(const QString& key, QObject* parent) : QObject(parent) { setObjectName(key); }

    const Look& look() const { return m_look; }
    bool isVisible() const { return m_look.visible; }
    QString text() const { return m_look.text; }
    QColor color() const { return m_look.color; }
    QRectF rect() const { return m_look.rect; }

    // The key may follow what is drawn (the last line is the typing line, the draft or the
    // preview).
    void show(const QString& key, const Look& look) {
        if (objectName() != key) setObjectName(key);
        if (look == m_look) return;
        m_look = look;
        emit changed();
    }
    void show(const Look& look) { show(objectName(), look); }

signals:
    void changed();

private:
    Look m_look;
};

}  // namespace veltro
