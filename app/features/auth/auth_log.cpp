/*
 * Defines the lcAuth logging category under the name "veltro.auth".
 */
#include "features/auth/auth_log.h"

namespace veltro {
Q_LOGGING_CATEGORY(lcAuth, "veltro.auth")
}
