#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The two corner radii used across the screens (all four corners, circular).
class StyleString : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal lgRadius READ lg CONSTANT)
    Q_PROPERTY(qreal mdRadius READ md CONSTANT)

public:
    static constexpr qreal lgRadius = 15;
    static constexpr qreal mdRadius = 10;

    using QObject::QObject;

    qreal lg() const { return lgRadius; }
    qreal md() const { return mdRadius; }
};
