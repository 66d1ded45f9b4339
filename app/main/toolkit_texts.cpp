/*
 * Loads Qt's Russian catalogues into a translator and installs it for the whole application, which
 * therefore has to exist first.
 */
#include "main/toolkit_texts.h"

#include "core/logging/log_categories.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace veltro {

void installToolkitTexts(QObject* owner) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(owner);
    // "qt" gathers the catalogues of every toolkit module (qtbase_ru, qtdeclarative_ru, ...).
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"),
                          QStringLiteral("_"), folder)) {
        qCWarning(lcRoot).noquote()
            << "the toolkit's texts stay English: no Russian catalogue in" << folder;
        // Without this the unused translator would stay with `owner` until that is destroyed.
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

}  // namespace veltro
