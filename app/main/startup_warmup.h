#pragma once

#include "platform/app_font_files.h"

#include <QCoroTask>
#include <QFuture>

#include <optional>

class QQuickWindow;

namespace veltro {

// Loads on a worker thread, while the main thread waits for the keyring and the store, what the
// first screens would otherwise load on the main thread: the app fonts (unless the runner adds
// them), the image codecs (the tray icon is written and read as PNG) and the TLS backend (every
// socket's construction asks for it). Ends once the fonts are in, so that the first screen's text
// is laid out in them, and the font engines of the chat list's rows are made. `window` is the
// window the screens show in; `fonts`, the adding of the font files the runner began, if it did.
QCoro::Task<void> warmUpForFirstScreens(
    QQuickWindow* window, std::optional<QFuture<platform::AppFontFiles>> fonts = std::nullopt);

}  // namespace veltro
