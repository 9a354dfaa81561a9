#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Time texts of the second player's controls: "mm:ss" up to an hour of reference,
// "hh:mm:ss" up to a day, "ddd:hh:mm:ss" beyond. Durations in microseconds; no sign shown.
class DurationExtension : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `reference` chooses the form; absent, the duration itself does.
    static QString label(qint64 duration, std::optional<qint64> reference = std::nullopt);

    // QML form: reference is a number or undefined.
    Q_INVOKABLE QString text(double duration, const QVariant &reference = {}) const;
};
