#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

class QQmlEngine;
class QJSEngine;

namespace veltro {

class ScreenServices;

// Whether an address may be opened or loaded from a message: http or https with a host. Link
// preview addresses come from other people's messages, so nothing else (files, resources, other
// schemes) is ever opened or fetched.
bool isWebAddress(const QString& address);

// Opens a web address of a message in the system's browser (QML singleton `LinkOpener`). A
// refused address or a failure of the system is only logged: the link and the card report none.
class LinkOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit LinkOpener(ScreenServices* services, QObject* parent = nullptr);
    static LinkOpener* create(QQmlEngine* engine, QJSEngine*);

    Q_INVOKABLE bool isWebAddress(const QString& address) const {
        return veltro::isWebAddress(address);
    }
    Q_INVOKABLE void open(const QString& address) const;

    // Opening for a state class that may have no engine (the tests hand the services in).
    static void open(ScreenServices* services, const QString& address);

private:
    QPointer<ScreenServices> m_services;
};

}  // namespace veltro
