#include "lifecycle.h"

#include "player_controller.h"

#include <QGuiApplication>

Lifecycle::Lifecycle(QObject *parent)
    : kv::Service(parent)
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            onResumed();
    });
}

void Lifecycle::onResumed()
{
    qCDebug(lcPlayer) << "========== onResumed";
    // The manual system-UI mode without overlays has no meaning on a desktop window.
}
