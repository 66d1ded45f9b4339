#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltro::platform {

// One named filter of a file dialog: its label and its extensions, without dots. No extensions:
// every file.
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

    // Lets the user choose several existing files of the group; their absolute paths in the
    // dialog's order, empty when the dialog was cancelled.
    virtual QCoro::Task<QStringList> openFiles(FileTypeGroup group) {
        (void)group;
        co_return QStringList{};
    }
};

}  // namespace veltro::platform
