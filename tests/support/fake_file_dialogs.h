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
        co_return answer;
    }
};

}  // namespace veltro::test
