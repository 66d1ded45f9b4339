// The cold start's and the idle benchmark's baseline: the least a Qt Quick program that shows
// text in the program's own font does before its first frame. It adds the program's regular
// text face (from where the program looks for it: its assets, else the system's Inter folders),
// and shows one window with one line of text in it, from QML; prints "first frame" once that
// frame is swapped, then exits 0. With --stay it stays open instead (to be watched idling).

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

namespace {

bool addProgramFont() {
    const QStringList folders = {QStringLiteral(VELTRO_DATA_DIR "/assets/fonts"),
                                 QStringLiteral("/usr/share/fonts/opentype/inter"),
                                 QStringLiteral("/usr/share/fonts/truetype/inter")};
    for (const QString& folder : folders) {
        for (const char* suffix : {".otf", ".ttf"}) {
            const QString path =
                QDir(folder).filePath(QStringLiteral("Inter-Regular") + QLatin1String(suffix));
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const bool stay = application.arguments().contains(QStringLiteral("--stay"));
    if (!addProgramFont()) std::fputs("bare window: the program's font is not there\n", stderr);
    QQmlApplicationEngine engine;
    engine.loadData(
        QByteArrayLiteral("import QtQuick\n"
                          "Window {\n"
                          "    x: 10; y: 10; width: 1280; height: 720\n"
                          "    visible: true\n"
                          "    color: \"#ffffff\"\n"
                          "    Text {\n"
                          "        x: 16; y: 16\n"
                          "        font.family: \"Inter\"; font.pixelSize: 15\n"
                          "        text: \"Чаты: сообщения, звонки и каналы\"\n"
                          "    }\n"
                          "}\n"));
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) {
        std::fputs("bare window: the window did not load\n", stderr);
        return 1;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &application,
        [stay] {
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
            if (!stay) QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    return application.exec();
}
