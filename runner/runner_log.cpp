#include "runner_log.h"

namespace veltro::runner {
Q_LOGGING_CATEGORY(lcRunner, "veltro.runner")
}
