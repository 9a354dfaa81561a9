#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The one settings service: owns the key-value store and its keys.
class PrefsService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the application")

public:
    explicit PrefsService(QObject *parent = nullptr);

    // Opens the store and binds every key. Throws when the store cannot be opened.
    QCoro::Task<> init();
};
