/*
 * Shows the desktop's file chooser by a D-Bus call to the XDG portal and turns its answer into
 * local paths. openFile subscribes a Request object to the answer, sends the call, and then waits
 * twice: for the method reply, which names the portal's request object, and for the Response
 * signal, which carries the user's choice. The filter structs and their stream operators give Qt
 * the wire form of the file types, and registerTypes has to run before one is sent.
 */
#include "portal_file_chooser.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

#include <memory>

namespace veltro::plugins::portal {

// Travels as the D-Bus structure "(us)". The stream operators must write and read the fields in
// this order.
struct FilterRule {
    uint kind = 0;  // 0: a glob pattern, 1: a MIME type
    QString pattern;
};
struct Filter {
    QString name;
    QList<FilterRule> rules;
};

QDBusArgument& operator<<(QDBusArgument& argument, const FilterRule& rule) {
    // Without the begin and end calls the fields would go out as loose values instead of one
    // structure.
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}
// Filters are only sent here, but qDBusRegisterMetaType needs both operators to compile.
const QDBusArgument& operator>>(const QDBusArgument& argument, FilterRule& rule) {
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const Filter& filter) {
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Filter& filter) {
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

// The portal answers on a request object of its own, by a "Response" signal.
class Request : public QObject {
    Q_OBJECT
public:
    // Tells openFile that the signal came before it began to wait for it.
    bool answered = false;
    // Zero means success, so the starting value must be anything else: a request without an answer
    // then never counts as chosen.
    uint response = 2;
    QVariantMap results;

public slots:
    void onResponse(uint code, const QVariantMap& values) {
        if (answered) return;
        answered = true;
        response = code;
        results = values;
        emit finished();
    }

signals:
    void finished();
};

}  // namespace veltro::plugins::portal

Q_DECLARE_METATYPE(veltro::plugins::portal::FilterRule)
Q_DECLARE_METATYPE(veltro::plugins::portal::Filter)

namespace veltro::plugins {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");
// Qt looks the slot up by this text at run time. Renaming onResponse or changing its parameters
// without changing this still compiles, but the answer is then never delivered.
const char* const kResponseSlot = SLOT(onResponse(uint, QVariantMap));

void registerTypes() {
    // The static makes this run once per process, also when several threads call it. The list
    // types need registering as well as their elements.
    static const bool registered = [] {
        qDBusRegisterMetaType<portal::FilterRule>();
        qDBusRegisterMetaType<QList<portal::FilterRule>>();
        qDBusRegisterMetaType<portal::Filter>();
        qDBusRegisterMetaType<QList<portal::Filter>>();
        return true;
    }();
    (void)registered;
}

// The request object the portal makes for `token`: known in advance, so that the answer
// cannot come before the subscription to it.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    // The portal builds the path from the caller's unique bus name: ":1.42" becomes "1_42", and
    // with the token "veltro_7" the path ends in "/request/1_42/veltro_7".
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':'))) sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}
}  // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus) : m_bus(std::move(bus)) {}

QVariant PortalFileChooser::filters(const platform::FileTypeGroup& group) {
    registerTypes();
    portal::Filter filter{group.label, {}};
    for (const auto& extension : group.extensions) {
        // "pdf" gives "*.pdf" and "*.PDF"; a mixed "*.Pdf" is not listed.
        filter.rules.append({0, QStringLiteral("*.") + extension.toLower()});
        filter.rules.append({0, QStringLiteral("*.") + extension.toUpper()});
    }
    return QVariant::fromValue(QList<portal::Filter>{filter});
}

QCoro::Task<PortalFileChooser::Answer> PortalFileChooser::openFile(platform::FileTypeGroup group,
                                                                   QString folder,
                                                                   QString parentWindow,
                                                                   bool multiple) {
    // A default Answer has the outcome unavailable, which the caller can tell from a user who
    // cancelled.
    if (!m_bus.isConnected()) co_return Answer{};
    registerTypes();
    // The random number keeps the paths of several requests apart. The token becomes part of an
    // object path, where only letters, digits and underscores are allowed.
    const QString token =
        QStringLiteral("veltro_") + QString::number(QRandomGenerator::global()->generate());
    QString path = requestPath(m_bus, token);
    auto request = std::make_unique<portal::Request>();
    m_bus.connect(kService, path, kRequestInterface, kResponse, request.get(), kResponseSlot);

    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("multiple"), multiple}};
    if (!group.extensions.isEmpty()) options.insert(QStringLiteral("filters"), filters(group));
    if (!folder.isEmpty()) {
        // The portal takes the folder as bytes ending in a zero byte, not as a string, since file
        // names need not be valid UTF-8.
        options.insert(QStringLiteral("current_folder"), QFile::encodeName(folder).append('\0'));
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("OpenFile"));
    call << parentWindow << group.label << options;
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    // This reply only says that the request was taken; the choice comes later by signal.
    const QDBusMessage reply = co_await pending;
    const QList<QVariant> arguments = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || arguments.isEmpty()) {
        m_bus.disconnect(kService, path, kRequestInterface, kResponse, request.get(),
                         kResponseSlot);
        co_return Answer{};
    }
    // A portal older than the handle token picks its own request object.
    const QString handle = arguments.constFirst().value<QDBusObjectPath>().path();
    // The subscription moves to the path the portal returned, as the answer would otherwise be
    // sent where nobody listens.
    if (!handle.isEmpty() && handle != path) {
        m_bus.disconnect(kService, path, kRequestInterface, kResponse, request.get(),
                         kResponseSlot);
        path = handle;
        m_bus.connect(kService, path, kRequestInterface, kResponse, request.get(), kResponseSlot);
    }
    // If the answer arrived during the wait for the reply, finished has already been emitted, and
    // waiting for it now would never end.
    if (!request->answered) co_await qCoro(request.get(), &portal::Request::finished);
    m_bus.disconnect(kService, path, kRequestInterface, kResponse, request.get(), kResponseSlot);

    const QStringList uris = request->results.value(QStringLiteral("uris")).toStringList();
    QStringList chosen;
    for (const QString& uri : uris) {
        const QUrl url(uri);
        if (url.isLocalFile()) chosen.append(url.toLocalFile());  // only files on this computer
    }
    // A choice of nothing but remote files leaves the list empty and counts as cancelled, so
    // constFirst below always has an element.
    if (request->response != 0 || chosen.isEmpty()) co_return Answer{Outcome::cancelled, {}, {}};
    co_return Answer{Outcome::chosen, chosen.constFirst(), chosen};
}

}  // namespace veltro::plugins

#include "portal_file_chooser.moc"
