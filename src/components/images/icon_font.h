#pragma once

// The icon font built into the components module (Material Icons), for Glyphs.family.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class IconFont : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)

public:
    using QObject::QObject;

    // Adds the font to the process's font list on the first call, from any thread, and gives
    // its family. Reading the font out of the resources and registering it takes milliseconds,
    // which the application's start spends on a thread of its own before the first screen
    // asks (the font list is shared, locked, by every thread).
    static QString family();
};
