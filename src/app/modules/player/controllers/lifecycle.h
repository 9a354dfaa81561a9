#pragma once

#include "registry/service.h"

#include <QtQml/qqmlregistration.h>

// Told of the application's lifecycle while "/player" is open; reacts to resuming only.
class Lifecycle : public kv::Service
{
    Q_OBJECT

public:
    explicit Lifecycle(QObject *parent = nullptr);

    virtual void onResumed();
};
