#include "file_dialogs_plugin.h"

#include <QCoroFuture>
#include <QPromise>

#include <QFileDialog>
#include <QFuture>

namespace veltro::plugins {

QString DesktopFileDialogs::nameFilter(const platform::FileTypeGroup& group) {
    QStringList patterns;
    for (const auto& extension : group.extensions) patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("%1 (%2)").arg(group.label, patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> DesktopFileDialogs::openFile(platform::FileTypeGroup group) {
    auto* dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!group.extensions.isEmpty()) dialog->setNameFilter(nameFilter(group));
    // The answer is taken when the dialog closes (it deletes itself afterwards) and kept in a
    // promise, so it is not lost whether it comes before or after the wait begins.
    auto answer = std::make_shared<QPromise<QString>>();
    answer->start();
    QFuture<QString> answered = answer->future();
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog](int code) {
        const QStringList files = dialog->selectedFiles();
        answer->addResult(code == QDialog::Accepted && !files.isEmpty() ? files.constFirst() : QString());
        answer->finish();
    });
    dialog->open();
    const QString chosen = co_await answered;
    if (chosen.isEmpty()) co_return std::nullopt;
    co_return chosen;
}

}  // namespace veltro::plugins
