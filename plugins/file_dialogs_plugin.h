#pragma once

#include "platform/file_dialogs.h"

namespace veltro::plugins {

// The desktop's own file chooser, opened without blocking the event loop: the XDG desktop
// portal's where one runs, else the toolkit's (the platform theme's native one where it has
// one). Both open in the user's pictures folder.
class DesktopFileDialogs final : public platform::FileDialogs {
public:
    QCoro::Task<std::optional<QString>> openFile(platform::FileTypeGroup group) override;

    // "Label (*.a *.b)", the filter text the toolkit's chooser shows.
    static QString nameFilter(const platform::FileTypeGroup& group);
    // The pictures folder, or the home folder when there is none.
    static QString startFolder();

private:
    static QCoro::Task<std::optional<QString>> openToolkitDialog(platform::FileTypeGroup group);
};

}  // namespace veltro::plugins
