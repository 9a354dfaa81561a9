#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

// One DLNA renderer found by the cast screen. The control point owns the renderer object
// (its description and actions); the handle turns null when the control point drops it.
struct Device
{
    QString url{}; // the renderer's base address; devices served from one address share it
    QPointer<QObject> renderer{};

    friend bool operator==(const Device &a, const Device &b) { return a.url == b.url && a.renderer == b.renderer; }
};

Q_DECLARE_METATYPE(Device)
