#pragma once

// What the detail pages' sections read of items, sources, streams and persons.

#include "models/emby_item.h"
#include "models/media_source.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class DetailInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A MediaStream's reported fields as "Label: value" lines, in the card's fixed order;
    // absent fields have no line, an empty text keeps its line (the label alone).
    Q_INVOKABLE QStringList streamLines(const MediaStream &stream) const;
    // The icon glyph (Material Icons code point) of a stream Type.
    Q_INVOKABLE QString typeIcon(const QString &type) const;
    // The last segment of a path split at "/" and "\"; "" without one.
    Q_INVOKABLE QString fileName(const QString &path) const;
    // A MediaSource's Container, a blank and its Size as a file size.
    Q_INVOKABLE QString sourceLine(const MediaSource &source) const;
    // "Created_at" with the EmbyItem's DateCreated in local time, or "" without one.
    Q_INVOKABLE QString createdAt(const EmbyItem &item) const;
    // The Primary image of a Person below a server's image origin (maxWidth 400, the
    // person's tag); "" without an origin.
    Q_INVOKABLE QString personImage(const Person &person, const QString &imageOrigin) const;
    // The provider picture of an external link's name; "" for others (a generic icon).
    Q_INVOKABLE QString providerIcon(const QString &name) const;

    // Local date-time as "yyyy-MM-dd HH:mm:ss.zzz", with further digits when it has microseconds.
    static QString dateTimeText(qint64 microsSinceEpoch);
};
