#include "app_root.h"
