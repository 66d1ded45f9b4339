/*
 * Defines the lcUpdate logging category under the name used in logging rules.
 */
#include "core/update/update_log.h"

namespace veltro {
Q_LOGGING_CATEGORY(lcUpdate, "veltro.update")
}
