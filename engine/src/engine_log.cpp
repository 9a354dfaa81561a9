/*
 * Defines the logging categories that engine_log.h declares, with their names.
 */
#include "engine_log.h"

Q_LOGGING_CATEGORY(lcEngine, "kavul.engine")
Q_LOGGING_CATEGORY(lcChannel, "kavul.engine.channel")
