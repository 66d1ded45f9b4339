#include "main/toolkit_texts.h"

#include "core/logging/log_categories.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace veltro {

QTranslator* installToolkitTexts(QObject* owner) {
    auto* translator = new QTranslator(owner);
    // "qt" gathers the catalogues of every toolkit module (qtbase_ru, qtdeclarative_ru, ...).
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qCWarning(lcRoot) << "the toolkit's texts stay English: no Russian catalogue in"
                        << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace veltro
