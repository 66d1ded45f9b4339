#include "main/engine_host.h"
#include "platform/app_font_files.h"
#include "platform/plugin_registry.h"
#include "platform/window_control.h"
#include "register_plugins.h"
#include "runner_log.h"
#include "secure_storage_plugin.h"
#include "single_instance.h"
#include "version.h"
#include "window_placement.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPromise>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <memory>

namespace {
using veltro::runner::lcRunner;

constexpr int kOriginX = 10;
constexpr int kOriginY = 10;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// A running program answers a later launch at once; this only bounds a hung one.
constexpr int kHandOverTimeoutMs = 5000;

// SIGTERM and SIGINT (logout, Ctrl+C) end the program through the same path as destroying the
// window, so that the engine and the window are torn down in order.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void quitOnTerminationSignals(QObject* context) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        char byte;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The app's fonts are added on a worker while `app` is loaded, so that its first screens find
// them in place.
QFuture<veltro::platform::AppFontFiles> startAddingAppFonts() {
    auto adding = std::make_shared<QPromise<veltro::platform::AppFontFiles>>();
    adding->start();
    QFuture<veltro::platform::AppFontFiles> added = adding->future();
    QThreadPool::globalInstance()->start([adding] {
        adding->addResult(veltro::platform::addAppFontFiles());
        adding->finish();
    });
    return added;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(veltro::runner::kCompanyName));
    QCoreApplication::setApplicationName(QString::fromLatin1(veltro::runner::kProductName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(veltro::runner::kVersion));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    veltro::runner::SingleInstance instance(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!instance.claim()) {
        if (instance.handOver(arguments, kHandOverTimeoutMs)) {
            qCDebug(lcRunner) << "handed the launch to the running program";
            return 0;
        }
        qCritical().noquote() << "runner: the running program does not answer";
        return 1;
    }
    // The session is read from the keyring, in one search, while the rest starts.
    veltro::plugins::KeychainSecureStorage::readAhead();
    QFuture<veltro::platform::AppFontFiles> appFonts = startAddingAppFonts();
    // The window lives on in the tray; the application ends only when `app` destroys it.
    application.setQuitOnLastWindowClosed(false);

    // The start record: `app` and the assets in "data" beside the program.
    const QString dataDir =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    const QString appPath = QDir(dataDir).filePath(QStringLiteral("libapp.so"));

    // Qt's device-pixel scaling stands in for the DPI arithmetic: these are logical pixels.
    auto window = std::make_unique<QQuickWindow>();
    window->setTitle(QString::fromLatin1(veltro::runner::kWindowTitle));
    veltro::runner::placeMainWindow(*window, {kOriginX, kOriginY}, {kWidth, kHeight});
    QObject::connect(
        window.get(), &QWindow::visibleChanged, window.get(), [w = window.get()](bool visible) {
            qCDebug(lcRunner).noquote()
                << (visible ? "main window shown:" : "main window hidden:") << w->title();
        });
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QDir(dataDir).filePath(QStringLiteral("qml")));

    veltro::platform::PluginRegistry registry;
    veltro::runner::registerAllPlugins(
        registry, *window, dataDir, [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });

    QObject::connect(&instance, &veltro::runner::SingleInstance::launched, &application,
                     [&registry](const QStringList& launchArguments) {
                         qCDebug(lcRunner).noquote()
                             << "launched again with:" << launchArguments.join(QLatin1Char(' '));
                         if (auto control = registry.get<veltro::platform::WindowControl>()) {
                             control->show();
                             control->focus();
                         }
                     });

    QLibrary appLibrary(appPath);
    auto entry =
        reinterpret_cast<veltro::AppEntryFunction>(appLibrary.resolve(veltro::kAppEntrySymbol));
    if (!entry) {
        qCritical().noquote() << "runner: cannot load app:" << appLibrary.errorString();
        return 1;
    }
    qCDebug(lcRunner).noquote() << "loaded app from" << QFileInfo(appPath).canonicalFilePath();

    quitOnTerminationSignals(&application);
    veltro::EngineHost host{engine.get(), window.get(), &registry, arguments, appFonts};
    entry(&host);
    const int code = application.exec();

    // Teardown: the engine first, then the window.
    engine.reset();
    qCDebug(lcRunner) << "engine shut down";
    window.reset();
    qCDebug(lcRunner) << "window destroyed";
    return code;
}
