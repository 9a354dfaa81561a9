#pragma once

// A track menu's entries as the tests compare them: "label/title/value" each.

#include "track_menu_model.h"

#include <QStringList>

namespace playertest {

inline QStringList menuTexts(const TrackMenuModel &model)
{
    QStringList texts;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex index = model.index(i);
        texts << index.data(TrackMenuModel::LabelRole).toString() + QLatin1Char('/')
                     + index.data(TrackMenuModel::TitleRole).toString() + QLatin1Char('/')
                     + QString::number(index.data(TrackMenuModel::ValueRole).toInt());
    }
    return texts;
}

} // namespace playertest
