#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltro::platform {

// One named filter of a file dialog: its label and its extensions, without dots.
struct FileTypeGroup {
    QString label;
    QStringList extensions;
};

// File dialogs with named type filters.
// Its operations are declared with the feature that first calls them.
class FileDialogs {
public:
    static constexpr const char* registrationName = "file_dialogs";
    virtual ~FileDialogs() = default;

    // Lets the user choose one existing file of the group; the chosen file's absolute path, or
    // nothing when the dialog was cancelled. Without a dialog of its own a host cancels at once.
    virtual QCoro::Task<std::optional<QString>> openFile(FileTypeGroup group) {
        (void)group;
        co_return std::nullopt;
    }
};

}  // namespace veltro::platform
