#pragma once

#include "models/server.h"
#include "service/prefs_service.h"
