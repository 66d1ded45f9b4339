#include "core/desktop/desktop_log.h"

namespace veltro {
Q_LOGGING_CATEGORY(lcDesktop, "veltro.desktop")
}
