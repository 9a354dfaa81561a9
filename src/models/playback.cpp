#include "playback.h"

#include "qml_value.h"

QString PlayMediaSource::readId() const { return Id; }
QString PlayMediaSource::readContainer() const { return Container; }
QString PlayMediaSource::readDirectStreamUrl() const { return DirectStreamUrl; }
QString PlayMediaSource::readPath() const { return Path; }
QString PlayMediaSource::readName() const { return Name; }
QVariantList PlayMediaSource::readMediaStreams() const { return qml::list(MediaStreams); }

QVariantList PlaybackInfo::readMediaSources() const { return qml::list(MediaSources); }
QString PlaybackInfo::readPlaySessionId() const { return PlaySessionId; }

QVariant SelectedMedia::readId() const { return qml::value(id); }
QVariant SelectedMedia::readSeasonId() const { return qml::value(seasonId); }
QVariant SelectedMedia::readType() const { return qml::value(type); }
QVariant SelectedMedia::readTitle() const { return qml::value(title); }

QVariant Select::readSubtitle() const { return qml::value(subtitle); }
