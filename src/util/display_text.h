#pragma once

#include "json/date_time.h"
#include "models/emby_item.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Short texts shown beside items. Ticks count 100 ns.

// "1h 5m", "42m".
QString tickToTime(qint64 ticks);
// "1h 5m 9s", "42m 7s"; seconds are truncated.
QString tickToTimeWithSeconds(qint64 ticks);

// The production year, then " - " and the end year when the item has ended ("2015 - 2019").
QString yearArea(std::optional<qint64> productionYear, const std::optional<kv::DateTime> &endDate);
template<typename Item>
    requires requires(const Item &item) { item.ProductionYear; item.EndDate; }
QString yearArea(const Item &item)
{
    return yearArea(item.ProductionYear, item.EndDate);
}

// Whole bytes: "0 B" below 1, else two decimals in B, KB, MB, GB or TB (switching at 1024).
QString formatFileSize(qint64 bytes);
// Real bytes: two decimals in B, KB, MB or GB (switching only above 1024).
QString formatSize(double bytes);

// The same texts for the views.
class DisplayText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString tickToTime(qint64 ticks) const { return ::tickToTime(ticks); }
    Q_INVOKABLE QString tickToTimeWithSeconds(qint64 ticks) const { return ::tickToTimeWithSeconds(ticks); }
    // An EmbyItem.
    Q_INVOKABLE QString yearArea(const EmbyItem &item) const;
    // A production year of 0 or less is absent, and so is an end date that is empty or not an
    // ISO 8601 text.
    Q_INVOKABLE QString yearArea(int productionYear, const QString &endDate) const;
    Q_INVOKABLE QString formatFileSize(qint64 bytes) const { return ::formatFileSize(bytes); }
    Q_INVOKABLE QString formatSize(double bytes) const { return ::formatSize(bytes); }
};
