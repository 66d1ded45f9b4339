/*
 * Lets the user pick files through the desktop portal, and through Qt's own dialog only when the
 * portal is unavailable. Single and multiple choice share one path, in which an empty list stands
 * for a cancelled dialog; the single form turns it into an empty optional.
 */
#include "file_dialogs_plugin.h"

#include "portal_file_chooser.h"

#include <QCoroFuture>
#include <QPromise>

#include <QDBusConnection>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWindow>

namespace veltro::plugins {

namespace {
// The portal places its chooser over this window (X11 only; elsewhere it goes without).
QString portalParentWindow() {
    const QWindow* window = QGuiApplication::focusWindow();
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    // The portal expects the window id in hexadecimal: 255 becomes "x11:ff".
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}
}  // namespace

QString DesktopFileDialogs::nameFilter(const platform::FileTypeGroup& group) {
    QStringList patterns;
    for (const auto& extension : group.extensions) patterns << QStringLiteral("*.") + extension;
    // The label "Images" with png and jpg gives "Images (*.png *.jpg)". Both places are filled in
    // one arg call, so a "%2" inside the label is not replaced.
    return QStringLiteral("%1 (%2)").arg(group.label, patterns.join(QLatin1Char(' ')));
}

QString DesktopFileDialogs::startFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The standard location may name a folder that does not exist, hence the check before the home
    // folder is used.
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

QCoro::Task<std::optional<QString>> DesktopFileDialogs::openFile(platform::FileTypeGroup group) {
    const QStringList chosen = co_await choose(std::move(group), false);
    if (chosen.isEmpty()) co_return std::nullopt;
    co_return chosen.constFirst();
}

QCoro::Task<QStringList> DesktopFileDialogs::openFiles(platform::FileTypeGroup group) {
    return choose(std::move(group), true);
}

QCoro::Task<QStringList> DesktopFileDialogs::choose(platform::FileTypeGroup group, bool multiple) {
    PortalFileChooser portal(QDBusConnection::sessionBus());
    const QString folder = startFolder();
    const QString parent = portalParentWindow();
    // The group is not moved here, because the fallback below still needs it.
    const PortalFileChooser::Answer answer =
        co_await portal.openFile(group, folder, parent, multiple);
    switch (answer.outcome) {
        case PortalFileChooser::Outcome::chosen:
            co_return answer.paths;
        case PortalFileChooser::Outcome::cancelled:
            // Ends here instead of falling through, or a user who dismissed the portal's chooser
            // would be shown a second dialog.
            co_return QStringList{};
        case PortalFileChooser::Outcome::unavailable:
            break;
    }
    co_return co_await openToolkitDialog(std::move(group), multiple);
}

QCoro::Task<QStringList> DesktopFileDialogs::openToolkitDialog(platform::FileTypeGroup group,
                                                               bool multiple) {
    auto* dialog = new QFileDialog(nullptr, QString(), startFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // With no extensions the filter would hold an empty pattern list, so none is set.
    if (!group.extensions.isEmpty()) dialog->setNameFilter(nameFilter(group));
    // The answer is taken when the dialog closes (it deletes itself afterwards) and kept in a
    // promise, so it is not lost whether it comes before or after the wait begins.
    auto answer = std::make_shared<QPromise<QStringList>>();
    answer->start();
    QFuture<QStringList> answered = answer->future();
    // The lambda shares ownership of the promise, which keeps it alive for as long as the dialog
    // can still finish.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog](int code) {
        answer->addResult(code == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
        answer->finish();
    });
    // Returns at once, unlike exec(), so the wait is the co_await below and not a nested event
    // loop.
    dialog->open();
    const QStringList chosen = co_await answered;
    co_return chosen;
}

}  // namespace veltro::plugins
