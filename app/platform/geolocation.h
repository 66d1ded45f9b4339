/*
 * Interface for a host's location service, with its permission states, position and error; answers
 * come as tasks to await.
 */
#pragma once

#include <QCoroTask>

#include <stdexcept>

namespace veltro::platform {

enum class LocationPermission { Denied, DeniedForever, WhileInUse, Always, Unknown };

// Zero coordinates are a real place, so a default value cannot stand for "no position"; that case
// is thrown as GeolocationError.
struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
    double accuracyMeters = 0;
};

class GeolocationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Geolocation {
public:
    static constexpr const char* registrationName = "geolocation";
    virtual ~Geolocation() = default;

    virtual QCoro::Task<bool> isLocationServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // Fails with GeolocationError when no position can be had.
    virtual QCoro::Task<GeoPosition> currentPosition() = 0;
};

}  // namespace veltro::platform
