#pragma once

namespace veltro::platform {

// Peer connections, capture and video views for calls.
// Its operations are declared with the feature that first calls them.
class WebRtc {
public:
    static constexpr const char* registrationName = "webrtc";
    virtual ~WebRtc() = default;
};

}  // namespace veltro::platform
