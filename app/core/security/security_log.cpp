/*
 * Defines the logging category for the app lock's debug messages.
 */
#include "core/security/security_log.h"

namespace veltro {
Q_LOGGING_CATEGORY(lcSecurity, "veltro.security")
}
