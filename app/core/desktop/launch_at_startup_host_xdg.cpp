// The XDG autostart entry: the registration where no registry is used.
#include "core/desktop/launch_at_startup_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace veltro {

namespace {
const QString kGroup = QStringLiteral("[Desktop Entry]");

// Keys of the [Desktop Entry] group as written in the file (values still escaped).
QHash<QString, QString> readEntry(const QString& path) {
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists()) return keys;
        throw std::runtime_error("cannot read " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
    bool inGroup = false;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == kGroup;
            continue;
        }
        const auto equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 1 || line.startsWith(QLatin1Char('#'))) continue;
        keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

// The escapes of a desktop entry's string values.
QString escapeString(const QString& value) {
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            default:
                out += c;
        }
    }
    return out;
}

QString singleLine(const QString& value) {
    QString out = value;
    out.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return out;
}
}  // namespace

QString LaunchAtStartupHost::execValue(const QString& executablePath) {
    // Inside double quotes the Exec rules escape " ` $ and \ with a backslash; % is a field code.
    QString quoted;
    for (const QChar c : executablePath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
        quoted += c;
    }
    return escapeString(QLatin1Char('"') + quoted + QStringLiteral("\" --start-minimized"));
}

QString LaunchAtStartupHost::entryPath() {
    setUp();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/autostart/") + m_options.entryName +
           QStringLiteral(".desktop");
}

void LaunchAtStartupHost::writeEntry() {
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw std::runtime_error("cannot create the folder of " + path.toStdString());
    const QString text = kGroup + QStringLiteral("\nType=Application\nName=") +
                         escapeString(singleLine(m_options.entryName)) + QStringLiteral("\nExec=") +
                         execValue(m_options.executablePath) +
                         QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
}

void LaunchAtStartupHost::removeEntry() {
    const QString path = entryPath();
    QFile file(path);
    if (file.exists() && !file.remove())
        throw std::runtime_error("cannot remove " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
}

bool LaunchAtStartupHost::entryEnabled() {
    const auto keys = readEntry(entryPath());
    if (keys.value(QStringLiteral("Exec")) != execValue(m_options.executablePath)) return false;
    // A desktop's own switch for the entry turns it off without removing it.
    if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true")) return false;
    return keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

}  // namespace veltro
