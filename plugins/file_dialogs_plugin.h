#pragma once

#include "platform/file_dialogs.h"

namespace veltro::plugins {

// The desktop's own file chooser, opened without blocking the event loop: the XDG desktop
// portal's where one runs, else the toolkit's (the platform theme's native one where it has
// one). Both open in the user's pictures folder.
class DesktopFileDialogs final : public platform::FileDialogs {
public:
    QCoro::Task<std::optional<QString>> openFile(platform::FileTypeGroup group) override;
    QCoro::Task<QStringList> openFiles(platform::FileTypeGroup group) override;

    // "Label (*.a *.b)", the filter text the toolkit's chooser shows.
    static QString nameFilter(const platform::FileTypeGroup& group);
    // The pictures folder, or the home folder when there is none.
    static QString startFolder();

private:
    // The chosen files (at most one unless `multiple`), empty when cancelled.
    static QCoro::Task<QStringList> choose(platform::FileTypeGroup group, bool multiple);
    static QCoro::Task<QStringList> openToolkitDialog(platform::FileTypeGroup group, bool multiple);
};

}  // namespace veltro::plugins
