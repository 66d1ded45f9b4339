#pragma once

#include "platform/file_dialogs.h"

namespace veltro::test {

// Answers every dialog with `answer` (nothing: cancelled) and remembers what it was asked.
class FakeFileDialogs final : public platform::FileDialogs {
public:
    std::optional<QString> answer;
    int calls = 0;
    platform::FileTypeGroup lastGroup;

    QCoro::Task<std::optional<QString>> openFile(platform::FileTypeGroup group) override {
        ++calls;
        lastGroup = group;
        // A copy: the coroutine library moves a returned member, and the next dialog would
        // answer nothing.
        const std::optional<QString> chosen = answer;
        co_return chosen;
    }

    // The several-files dialog answers `answers` (empty: cancelled).
    QStringList answers;
    QCoro::Task<QStringList> openFiles(platform::FileTypeGroup group) override {
        ++calls;
        lastGroup = group;
        const QStringList chosen = answers;
        co_return chosen;
    }
};

}  // namespace veltro::test
