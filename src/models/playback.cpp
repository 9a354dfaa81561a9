/*
 * Passes the optional texts through qml::value, which turns an absent one into an invalid
 * QVariant, undefined in QML.
 */
#include "playback.h"

#include "qml_value.h"

QVariant SelectedMedia::readId() const { return qml::value(id); }
QVariant SelectedMedia::readSeasonId() const { return qml::value(seasonId); }
QVariant SelectedMedia::readType() const { return qml::value(type); }
QVariant SelectedMedia::readTitle() const { return qml::value(title); }

QVariant Select::readSubtitle() const { return qml::value(subtitle); }
