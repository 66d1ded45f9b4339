/*
 * Defines the logging category that the sync code's debug lines go to.
 */
#include "features/chats/data/sync_log.h"

Q_LOGGING_CATEGORY(lcSync, "veltro.sync")
