#pragma once

// Empty records for the views: what a typed record property holds while there is nothing to
// show (a sizing card of an empty row), since a value type cannot hold undefined.

#include "models/emby_item.h"
#include "models/media_source.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class EmptyRecords : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE EmbyItem item() const { return {}; }
    Q_INVOKABLE Person person() const { return {}; }
    Q_INVOKABLE MediaStream stream() const { return {}; }
};
