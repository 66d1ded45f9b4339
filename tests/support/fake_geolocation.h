/*
 * Answers location questions from fields a test sets, where a permission request can change the
 * later answers.
 */
#pragma once

#include "platform/geolocation.h"

#include <optional>

namespace veltro::test {

// A simulated position source.
class FakeGeolocation final : public platform::Geolocation {
public:
    bool serviceEnabled = true;
    platform::LocationPermission permission = platform::LocationPermission::WhileInUse;
    platform::LocationPermission permissionAfterRequest = platform::LocationPermission::WhileInUse;
    std::optional<platform::GeoPosition> position = platform::GeoPosition{55.7558, 37.6173, 5};
    int positionRequests = 0;

    QCoro::Task<bool> isLocationServiceEnabled() override { co_return serviceEnabled; }
    QCoro::Task<platform::LocationPermission> checkPermission() override { co_return permission; }
    QCoro::Task<platform::LocationPermission> requestPermission() override {
        // The outcome is stored, so a later `checkPermission` gives the same answer as this
        // request.
        permission = permissionAfterRequest;
        co_return permission;
    }
    QCoro::Task<platform::GeoPosition> currentPosition() override {
        ++positionRequests;
        // An empty `position` makes the request fail after it was counted. The permission and the
        // service flag are not consulted here.
        if (!position) throw platform::GeolocationError("position unavailable");
        co_return *position;
    }
};

}  // namespace veltro::test
