#include "runner_log.h"

namespace veltro::runner {
// Its debug lines (the start's steps) show only when QT_LOGGING_RULES asks for them.
Q_LOGGING_CATEGORY(lcRunner, "veltro.runner", QtInfoMsg)
}  // namespace veltro::runner
