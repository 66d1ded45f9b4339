#include "features/settings/settings_services.h"

#include <QHash>
#include <QQmlEngine>

namespace veltro {

namespace {
QHash<const QQmlEngine*, QPointer<SettingsServices>>& installed() {
    static QHash<const QQmlEngine*, QPointer<SettingsServices>> map;
    return map;
}
}  // namespace

SettingsServices::SettingsServices(Members members, QObject* parent) : QObject(parent), m(std::move(members)) {}

void SettingsServices::install(QQmlEngine& engine, SettingsServices& services) {
    installed().insert(&engine, &services);
    QObject::connect(&engine, &QObject::destroyed, [key = &engine] { installed().remove(key); });
}

SettingsServices* SettingsServices::forObject(const QObject* object) {
    auto* engine = object ? qmlEngine(object) : nullptr;
    return engine ? installed().value(engine).data() : nullptr;
}

}  // namespace veltro
