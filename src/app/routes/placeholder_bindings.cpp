#include "app/routes/placeholder_bindings.h"
