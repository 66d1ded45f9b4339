/*
 * Holds the settings screens' dependencies and hands the per-engine registration and lookup to
 * EngineScoped, so that screens made from QML can find them.
 */
#include "features/settings/settings_services.h"

#include "core/ui/engine_scoped.h"

namespace veltro {

SettingsServices::SettingsServices(Members members, QObject* parent)
    : QObject(parent), m(std::move(members)) {}

void SettingsServices::install(QQmlEngine& engine, SettingsServices& services) {
    EngineScoped<SettingsServices>::install(engine, services);
}

SettingsServices* SettingsServices::forObject(const QObject* object) {
    return EngineScoped<SettingsServices>::forObject(object);
}

}  // namespace veltro
