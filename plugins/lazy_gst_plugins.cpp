/*
 * Resolves the module's entry function by symbol name and keeps the table it returns, under a
 * mutex, so later callers skip the library lookup.
 */
#include "lazy_gst_plugins.h"

#include <QDebug>
#include <QLibrary>

#include <stdexcept>

namespace veltro::plugins {

GstModuleLoader::GstModuleLoader(QString path) : m_path(std::move(path)) {}

const GstModuleEntry& GstModuleLoader::entry() {
    const std::lock_guard lock(m_mutex);
    if (m_entry) return *m_entry;
    QLibrary library(m_path);
    const auto function =
        reinterpret_cast<GstModuleEntryFunction>(library.resolve(kGstModuleEntrySymbol));
    const GstModuleEntry* entry = function ? function() : nullptr;
    // Null when the symbol did not resolve, and also when the entry function itself returned null.
    if (!entry) {
        const QString why =
            QStringLiteral("GStreamer module not loaded: %1").arg(library.errorString());
        qWarning().noquote() << why;
        throw std::runtime_error(why.toStdString());
    }
    // QLibrary leaves the module loaded when it goes; it is never unloaded.
    m_entry = entry;
    return *m_entry;
}

}  // namespace veltro::plugins
