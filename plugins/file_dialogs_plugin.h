#pragma once

#include "platform/file_dialogs.h"

namespace veltro::plugins {

// The desktop's own file chooser, opened without blocking the event loop.
class DesktopFileDialogs final : public platform::FileDialogs {
public:
    QCoro::Task<std::optional<QString>> openFile(platform::FileTypeGroup group) override;

    // "Label (*.a *.b)", the filter text the chooser shows.
    static QString nameFilter(const platform::FileTypeGroup& group);
};

}  // namespace veltro::plugins
