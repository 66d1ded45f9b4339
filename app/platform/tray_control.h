#pragma once

#include <QList>
#include <QString>

namespace veltro::platform {

struct TrayMenuItem {
    enum class Kind { Normal, Checkbox, Separator };
    Kind kind = Kind::Normal;
    QString key;
    QString label;
    bool checked = false;
};

class TrayListener {
public:
    virtual ~TrayListener() = default;
    virtual void onTrayIconMouseDown() {}
    virtual void onTrayIconRightMouseDown() {}
    virtual void onTrayMenuItemClick(const QString& key) { (void)key; }
};

// The tray icon with its tooltip and context menu.
class TrayControl {
public:
    static constexpr const char* registrationName = "tray";
    virtual ~TrayControl() = default;

    // Whether the desktop has a tray that can show the icon.
    virtual bool isAvailable() const = 0;
    virtual void setIcon(const QString& pngPath) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void setContextMenu(const QList<TrayMenuItem>& items) = 0;
    virtual void popUpContextMenu() = 0;
    virtual void destroy() = 0;

    virtual void addListener(TrayListener* listener) = 0;
    virtual void removeListener(TrayListener* listener) = 0;
};

}  // namespace veltro::platform
