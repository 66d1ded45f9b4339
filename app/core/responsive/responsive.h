#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace veltro {

inline constexpr double kWideLayoutMinWidth = 900.0;

// True when a window of this logical width shows several panes (900 and more).
inline bool isWideLayout(double windowLogicalWidth) {
    return windowLogicalWidth >= kWideLayoutMinWidth;
}

// `isWideLayout` for the screens (QML singleton `Responsive`).
class Responsive : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE bool isWideLayout(double windowLogicalWidth) const {
        return veltro::isWideLayout(windowLogicalWidth);
    }
};

}  // namespace veltro
