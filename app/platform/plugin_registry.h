#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace veltro::platform {

// The plug-ins the runner registers, by registration name, in registration order. `app` looks
// each one up through the interface that declares the name (`Interface::registrationName`).
class PluginRegistry {
public:
    void registerPlugin(const QString& name, std::shared_ptr<void> plugin) {
        m_entries.push_back({name, std::move(plugin)});
    }

    template <class Interface>
    void registerPlugin(std::shared_ptr<Interface> plugin) {
        registerPlugin(QString::fromLatin1(Interface::registrationName), std::move(plugin));
    }

    // The plug-in registered for `Interface`, or null when none was registered.
    template <class Interface>
    std::shared_ptr<Interface> get() const {
        const auto name = QString::fromLatin1(Interface::registrationName);
        for (const auto& entry : m_entries) {
            if (entry.name == name) return std::static_pointer_cast<Interface>(entry.plugin);
        }
        return nullptr;
    }

    QStringList names() const {
        QStringList out;
        for (const auto& entry : m_entries) out << entry.name;
        return out;
    }

private:
    struct Entry {
        QString name;
        std::shared_ptr<void> plugin;
    };
    std::vector<Entry> m_entries;
};

}  // namespace veltro::platform
