#pragma once

// Conversions of record fields to the QVariant values that QML reads through the records'
// Q_GADGET properties. An absent optional becomes an invalid QVariant (undefined in QML);
// lists become QVariantLists; nested records travel as gadget values.

#include "json/json.h"

#include <QDateTime>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

namespace qml {

inline QVariant value(const QString &v)
{
    return v;
}
inline QVariant value(qint64 v)
{
    return v;
}
inline QVariant value(int v)
{
    return v;
}
inline QVariant value(double v)
{
    return v;
}
inline QVariant value(bool v)
{
    return v;
}
inline QVariant value(const kv::Number &v)
{
    return v.isInteger() ? QVariant(v.toInteger()) : QVariant(v.toDouble());
}
inline QVariant value(const kv::DateTime &v)
{
    return v.dateTime();
}
inline QVariant value(const QStringList &v)
{
    return v;
}

template<class R>
    requires requires { R::staticMetaObject; }
QVariant value(const R &record)
{
    return QVariant::fromValue(record);
}

template<class T>
QVariant value(const std::optional<T> &v)
{
    return v ? value(*v) : QVariant();
}

template<class T>
QVariantList list(const std::vector<T> &items)
{
    QVariantList out;
    out.reserve(qsizetype(items.size()));
    for (const auto &item : items)
        out.append(value(item));
    return out;
}

template<class T>
QVariant value(const std::vector<T> &items)
{
    return list(items);
}

} // namespace qml
