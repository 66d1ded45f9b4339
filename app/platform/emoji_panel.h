#pragma once

namespace veltro::platform {

// The emoji panel with recently used emoji.
// Its operations are declared with the feature that first calls them.
class EmojiPanel {
public:
    static constexpr const char* registrationName = "emoji_panel";
    virtual ~EmojiPanel() = default;
};

}  // namespace veltro::platform
