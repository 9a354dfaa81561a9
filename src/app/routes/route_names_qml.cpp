#include "route_names_qml.h"
