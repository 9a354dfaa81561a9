#pragma once

#include <QObject>
#include <QSizeF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The fit list both players share: fill, contain, cover, fitWidth, fitHeight, none,
// scaleDown, indexed by videoFit; menus offer the first five. The names are also the
// translation keys of their labels.
class PlayerFit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QStringList names READ names CONSTANT)
    Q_PROPERTY(int offered READ offered CONSTANT)
    Q_PROPERTY(int defaultFit READ defaultFit CONSTANT)

public:
    using QObject::QObject;

    static QStringList names();
    static int offered() { return 5; }
    static int defaultFit() { return 1; }

    // The size a `source` picture is drawn at inside `area` by the fit of that index (an
    // unknown index counts as the default). An empty source fills the area.
    static QSizeF fitted(int fit, QSizeF source, QSizeF area);
    Q_INVOKABLE QSizeF fittedSize(int fit, qreal width, qreal height, qreal areaWidth, qreal areaHeight) const
    {
        return fitted(fit, {width, height}, {areaWidth, areaHeight});
    }
};
