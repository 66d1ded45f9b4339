// veltro-server: the stand-in messaging server as a program, for the demo and for scripts.
#include "stand_in_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Exit codes: 2 for an option value out of range, 1 when the server cannot start, otherwise the
// event loop's result.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltro-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in messaging server for Veltro"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: any free one)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("SQLite file, or :memory:."),
                                      QStringLiteral("PATH"), QStringLiteral(":memory:"));
    const QCommandLineOption seed(QStringLiteral("seed-demo"),
                                  QStringLiteral("Create the demo accounts and chats."));
    const QCommandLineOption control(QStringLiteral("enable-control"),
                                     QStringLiteral("Serve /control for scripts (loopback only)."));
    const QCommandLineOption lifetime(QStringLiteral("token-lifetime"),
                                      QStringLiteral("Access token lifetime in seconds."),
                                      QStringLiteral("SECONDS"), QStringLiteral("900"));
    parser.addOptions({port, database, seed, control, lifetime});
    // Handles --help and unknown options itself by ending the program, so the code below sees a
    // well-formed command line.
    parser.process(app);

    veltro::server::ServerOptions options;
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    // Checked before the cast to quint16, which would turn 65536 into 0 and so quietly ask for any
    // free port. Text that is no number leaves ok false.
    if (!ok || portValue > 65535) {
        std::fprintf(stderr, "veltro-server: --port must be 0..65535\n");
        return 2;
    }
    options.port = quint16(portValue);
    const int lifetimeValue = parser.value(lifetime).toInt(&ok);
    if (!ok || lifetimeValue <= 0) {
        std::fprintf(stderr, "veltro-server: --token-lifetime must be a positive number\n");
        return 2;
    }
    options.accessTokenLifetimeSeconds = lifetimeValue;
    // With the default, :memory:, the data is gone when the process ends.
    options.databasePath = parser.value(database);
    options.seedDemo = parser.isSet(seed);
    options.enableControlEndpoint = parser.isSet(control);

    // Declared after app, so it is destroyed while the application object still exists.
    veltro::server::StandInServer server;
    if (!server.start(options)) {
        std::fprintf(stderr, "veltro-server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    // Prints the server's own port, not the option: with --port 0 the number is known only after
    // the start.
    std::printf("veltro-server listening on http://127.0.0.1:%u\n", unsigned(server.port()));
    // Output to a pipe is buffered, and exec() does not return while the server runs, so a script
    // waiting for this line would otherwise not get it.
    std::fflush(stdout);
    return app.exec();
}
