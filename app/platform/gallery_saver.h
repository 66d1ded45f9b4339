#pragma once

namespace veltro::platform {

// Saving media to the picture gallery. The application never calls it.
// Its operations are declared with the feature that first calls them.
class GallerySaver {
public:
    static constexpr const char* registrationName = "gallery_saver";
    virtual ~GallerySaver() = default;
};

}  // namespace veltro::platform
