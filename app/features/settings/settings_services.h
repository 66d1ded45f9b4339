#pragma once

#include "core/update/update_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QQmlEngine;

namespace veltro {

class AutostartPrefNotifier;
class CloseToTrayPrefNotifier;
class DndPrefNotifier;
class MediaPicker;
class MediaUrlCache;
class PushService;
class UploadService;

namespace platform {
class VersionInfo;
}

// What the settings screens need beyond the shared screen services: the desktop preferences,
// the update check, the push hook and the media services of the avatar. Installed per engine
// like the screen services; nothing here is owned, and every member may be missing (the
// control that needs it then does nothing).
class SettingsServices : public QObject {
    Q_OBJECT
public:
    struct Members {
        CloseToTrayPrefNotifier* closeToTray = nullptr;
        AutostartPrefNotifier* autostart = nullptr;
        DndPrefNotifier* dnd = nullptr;
        std::function<QCoro::Task<UpdateStatus>()> checkUpdates;
        const platform::VersionInfo* version = nullptr;
        PushService* push = nullptr;
        std::shared_ptr<MediaPicker> mediaPicker;
        std::shared_ptr<UploadService> uploads;
        std::shared_ptr<MediaUrlCache> mediaUrls;
    };

    explicit SettingsServices(Members members, QObject* parent = nullptr);

    static void install(QQmlEngine& engine, SettingsServices& services);
    // The services of the engine that created `object`; null when none is installed.
    static SettingsServices* forObject(const QObject* object);

    const Members& members() const { return m; }

private:
    Members m;
};

}  // namespace veltro
