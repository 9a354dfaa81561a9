#pragma once

#include "router/route.h"

#include <QList>

// The application's route table, handed to the router at start.
class AppPages
{
public:
    // Every route in order, each entry with a binding object of its own.
    static QList<kv::RouteDef> routes();
};
