#include "util/helper.h"
#include "models/server.h"
