#pragma once

#include <QObject>
#include <QString>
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

    // QML forms: the duration alone, or against the reference that chooses the form.
    Q_INVOKABLE QString text(double duration) const { return label(qint64(duration)); }
    Q_INVOKABLE QString text(double duration, double reference) const { return label(qint64(duration), qint64(reference)); }
};
