#pragma once

#include "platform/permissions.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace veltro::plugins {

// This platform asks nobody: a microphone or camera that is present counts as granted, a
// missing one as denied.
//
// Looking for devices takes seconds the first time (it loads GStreamer and starts its device
// monitor), so it never runs on the caller's thread: the devices are looked for on a worker,
// first when `prepare` is called (or the first request comes), then again every
// `refreshInterval`, and a request answers from the last look at once. Only a request that
// comes before the first look has finished waits for it.
class DevicePermissions final : public QObject, public platform::Permissions {
    Q_OBJECT
public:
    // Whether a device of the class ("Audio/Source", "Video/Source") is present. Called on a
    // worker thread, one look at a time.
    using DeviceProbe = std::function<bool(const QString& deviceClass)>;

    static constexpr std::chrono::milliseconds kRefreshInterval{10000};

    // The runner's probe asks GStreamer's device monitor; without one, nothing is present.
    explicit DevicePermissions(DeviceProbe probe,
                               std::chrono::milliseconds refreshInterval = kRefreshInterval);
    ~DevicePermissions() override;

    void prepare() override;
    QCoro::Task<platform::PermissionStatus> request(platform::PermissionKind kind) override;
    // There is no settings page of the application to open here.
    void openAppSettings() override {}

signals:
    // A look has ended; its answer is the one requests give from now on.
    void looked();

private:
    struct Devices {
        bool microphone = false;
        bool camera = false;
    };
    void look();
    void settle(Devices devices);

    DeviceProbe m_probe;
    std::optional<Devices> m_devices;  // the last look's answer
    bool m_looking = false;
    QTimer m_refresh;
};

}  // namespace veltro::plugins
