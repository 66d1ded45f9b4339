/*
 * Reads the entries of one service from the Secret Service in two rounds of D-Bus calls, each
 * round sent together to save waiting. The first opens a session, searches by the service's name
 * and asks for the default keyring's lock; the second uses that session and the item paths found
 * to fetch the secrets and each item's attributes. Items with a key and plain text are put in
 * texts, and whatever is locked, unreadable or stored differently turns complete off, so that the
 * caller knows to ask for entries one by one.
 */
#include "secret_service_search.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QList>
#include <QMap>

namespace veltro::plugins {

namespace {
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Limits each call, not the whole search. Calls of one round run side by side, so two rounds take
// about 10 seconds at worst.
constexpr int kTimeoutMs = 5000;

// The keyring library's schema: the entry's key in "user", the service in "server", and in "type"
// how the secret is kept ("plaintext" for text).
const QString kKeyAttribute = QStringLiteral("user");
const QString kServiceAttribute = QStringLiteral("server");
const QString kTypeAttribute = QStringLiteral("type");
const QString kPlainText = QStringLiteral("plaintext");

// A secret as the Secret Service hands it over: (session, parameters, value, content type).
struct Secret {
    // The order of the fields is their order on the wire, "(oayays)"; both operators must keep to
    // it.
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

const QDBusArgument& operator>>(const QDBusArgument& in, Secret& secret) {
    in.beginStructure();
    in >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    in.endStructure();
    return in;
}

// Secrets are only received here, but registering the type needs this operator too.
QDBusArgument& operator<<(QDBusArgument& out, const Secret& secret) {
    out.beginStructure();
    out << secret.session << secret.parameters << secret.value << secret.contentType;
    out.endStructure();
    return out;
}

using Secrets = QMap<QDBusObjectPath, Secret>;
using Attributes = QMap<QString, QString>;

QDBusMessage call(const QString& path, const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(kSecrets, path, interface, method);
}

// Returns without waiting, so that several properties can be asked for at once; propertyOf
// collects the answer.
QDBusPendingCall getProperty(const QDBusConnection& bus, const QString& path,
                             const QString& interface, const QString& name) {
    QDBusMessage get = call(path, kProperties, QStringLiteral("Get"));
    get << interface << name;
    return bus.asyncCall(get, kTimeoutMs);
}

std::optional<QVariant> propertyOf(QDBusPendingCall& pending) {
    QDBusPendingReply<QDBusVariant> reply = pending;
    reply.waitForFinished();
    // A timeout, a missing object and a refused call all end here as no value.
    if (reply.isError()) return std::nullopt;
    return reply.value().variant();
}
}  // namespace

}  // namespace veltro::plugins

// Has to stand outside the namespace and before the type is first registered below.
Q_DECLARE_METATYPE(veltro::plugins::Secret)

namespace veltro::plugins {

SecretServiceEntries searchSecretService(const QString& service) {
    static const bool registered = [] {
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<Secrets>();
        qDBusRegisterMetaType<Attributes>();
        return true;
    }();
    Q_UNUSED(registered);
    SecretServiceEntries entries;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The empty result has complete off, so it is not mistaken for a service without entries.
    if (!bus.isConnected()) return entries;

    // First round: a session for the secrets in the clear (the bus is private to the user), the
    // search, and whether the default keyring is locked, all under way at once.
    QDBusMessage open = call(kServicePath, kServiceInterface, QStringLiteral("OpenSession"));
    // The call's signature demands a variant even though the "plain" algorithm has no input.
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    QDBusPendingReply<QDBusVariant, QDBusObjectPath> opening = bus.asyncCall(open, kTimeoutMs);
    QDBusMessage search = call(kServicePath, kServiceInterface, QStringLiteral("SearchItems"));
    search << QVariant::fromValue(Attributes{{kServiceAttribute, service}});
    // The reply holds two lists: the unlocked items, then the locked ones.
    QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> searching =
        bus.asyncCall(search, kTimeoutMs);
    QDBusPendingCall askingLocked =
        getProperty(bus, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                    QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked"));

    opening.waitForFinished();
    searching.waitForFinished();
    const std::optional<QVariant> locked = propertyOf(askingLocked);
    if (opening.isError() || searching.isError()) return entries;
    const QDBusObjectPath session = opening.argumentAt<1>();
    const QList<QDBusObjectPath> unlocked = searching.argumentAt<0>();
    // Locked items are not fetched; they only make the answer incomplete.
    const bool someLocked = !searching.argumentAt<1>().isEmpty();

    // Second round: the found entries' secrets and, to tell them apart, their attributes.
    QDBusMessage getSecrets = call(kServicePath, kServiceInterface, QStringLiteral("GetSecrets"));
    // With nothing found the list is empty and the loop below does not run. The result can then
    // still be complete, which says that the service has no entries.
    getSecrets << QVariant::fromValue(unlocked) << QVariant::fromValue(session);
    QDBusPendingReply<Secrets> gettingSecrets = bus.asyncCall(getSecrets, kTimeoutMs);
    QList<QDBusPendingCall> gettingAttributes;
    for (const QDBusObjectPath& item : unlocked)
        gettingAttributes << getProperty(bus, item.path(),
                                         QStringLiteral("org.freedesktop.Secret.Item"),
                                         QStringLiteral("Attributes"));
    gettingSecrets.waitForFinished();
    bool everyEntryRead = !gettingSecrets.isError();
    const Secrets secrets = everyEntryRead ? gettingSecrets.value() : Secrets{};
    // The attribute calls were added in the order of unlocked, so one index serves both lists. A
    // failed item is skipped and the rest are still read.
    for (qsizetype i = 0; i < unlocked.size(); ++i) {
        const std::optional<QVariant> property = propertyOf(gettingAttributes[i]);
        const auto secret = secrets.constFind(unlocked[i]);
        if (!property || secret == secrets.constEnd()) {
            everyEntryRead = false;
            continue;
        }
        // Qt leaves a string map inside a variant undecoded, as a QDBusArgument, so it is cast
        // here.
        const Attributes attributes = qdbus_cast<Attributes>(property->value<QDBusArgument>());
        const QString key = attributes.value(kKeyAttribute);
        // An item without a type counts as plain text; one without a key cannot be looked up.
        if (key.isEmpty() || attributes.value(kTypeAttribute, kPlainText) != kPlainText) {
            everyEntryRead = false;  // written another way: left to the keyring library
            continue;
        }
        // If two items have the same key, the later one in the search's order replaces the
        // earlier.
        entries.texts.insert(key, QString::fromUtf8(secret->value));
    }
    // Nobody waits for this reply, as the result does not depend on it.
    bus.asyncCall(call(session.path(), QStringLiteral("org.freedesktop.Secret.Session"),
                       QStringLiteral("Close")));
    // With three items read and a fourth locked, texts holds three entries but complete is false.
    // A lock state that could not be read counts against completeness as well.
    entries.complete = everyEntryRead && !someLocked && locked && !locked->toBool();
    return entries;
}

}  // namespace veltro::plugins
