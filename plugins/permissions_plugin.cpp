/*
 * Answers microphone and camera requests from the latest look for devices. look runs the probe on
 * a pool thread and posts the result to the application's thread, where settle stores it and emits
 * looked; the timer started by prepare repeats this.
 */
#include "permissions_plugin.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>
#include <QThreadPool>

namespace veltro::plugins {

DevicePermissions::DevicePermissions(DeviceProbe probe, std::chrono::milliseconds refreshInterval)
    : m_probe(std::move(probe)) {
    m_refresh.setInterval(refreshInterval);
    connect(&m_refresh, &QTimer::timeout, this, &DevicePermissions::look);
}

DevicePermissions::~DevicePermissions() {
    // A request waiting for the first look is not left waiting.
    if (m_looking) emit looked();
}

void DevicePermissions::prepare() {
    if (!m_devices) look();
    if (!m_refresh.isActive()) m_refresh.start();
}

void DevicePermissions::look() {
    // Stays set until settle, so a timer tick during a slow look starts no second one.
    if (m_looking) return;
    m_looking = true;
    QPointer<DevicePermissions> self(this);
    QThreadPool::globalInstance()->start([probe = m_probe, self] {
        Devices devices;
        if (probe) {
            devices.microphone = probe(QStringLiteral("Audio/Source"));
            devices.camera = probe(QStringLiteral("Video/Source"));
        }
        // The answer is taken on the thread the requests come from.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, [self, devices] {
                if (self) self->settle(devices);
            });
        }
    });
}

void DevicePermissions::settle(Devices devices) {
    m_devices = devices;
    m_looking = false;
    emit looked();
}

QCoro::Task<platform::PermissionStatus> DevicePermissions::request(platform::PermissionKind kind) {
    if (!m_devices) {
        QPointer<DevicePermissions> self(this);
        prepare();
        // settle arrives through the event loop, so looked cannot be emitted between prepare and
        // this wait.
        co_await qCoro(this, &DevicePermissions::looked);
        // The destructor emits looked as well, with no answer stored; such a request ends as
        // Denied.
        if (!self || !m_devices) co_return platform::PermissionStatus::Denied;
    }
    const bool present =
        kind == platform::PermissionKind::Camera ? m_devices->camera : m_devices->microphone;
    co_return present ? platform::PermissionStatus::Granted : platform::PermissionStatus::Denied;
}

}  // namespace veltro::plugins
