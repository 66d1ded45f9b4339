#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace veltro {

// One object of type T per QML engine, found from any object that engine created: how state
// classes made in QML reach the services the composition root built. Nothing here is owned;
// an entry goes with its engine or its object. Use it from the app's own .cpp files only, so
// that the one map lives in the library.
template <class T>
class EngineScoped {
public:
    static void install(QQmlEngine& engine, T& object) {
        map().insert(&engine, &object);
        QObject::connect(&engine, &QObject::destroyed, [key = &engine] { map().remove(key); });
    }
    // Null when none is installed.
    static T* of(const QQmlEngine* engine) { return map().value(engine).data(); }
    // Null outside QML or when none is installed.
    static T* forObject(const QObject* object) {
        QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
        return engine ? of(engine) : nullptr;
    }

private:
    static QHash<const QQmlEngine*, QPointer<T>>& map() {
        static QHash<const QQmlEngine*, QPointer<T>> installed;
        return installed;
    }
};

}  // namespace veltro
