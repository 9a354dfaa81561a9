#pragma once

// What the three media cards show of an item and where a tap on them leads.

#include "models/emby_item.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>


namespace mediacard {

// The primary image of the portrait cards, at the card's width.
QString portraitImage(const EmbyItem &item, double width);
// MediaCardH: an episode's primary image when it is landscape (aspect ratio 1 or more),
// else its backdrop; any other item's backdrop, or its primary image when it has none.
QString landscapeImage(const EmbyItem &item, double width);
// The same addresses before a width is put in (ImageUrl.format gives the card's).
QString portraitAddress(const EmbyItem &item);
QString landscapeAddress(const EmbyItem &item);

// The unplayed-count badge; -1 when the item has no count, so none is shown (0 is shown).
int unplayedCount(const EmbyItem &item);
// The played bar's fill, 0 to 1; -1 when the item has no played percentage (no bar).
double playedFraction(const EmbyItem &item);
bool played(const EmbyItem &item);

// "8.0", "6.8": the rating with one decimal; "" when absent.
QString ratingText(const EmbyItem &item);
// The production year, or the translated "None".
QString yearText(const EmbyItem &item);
// MediaContentH: the name of a film, else the series name (the name without one).
QString landscapeTitle(const EmbyItem &item);
// MediaContentH: a film's year; else "S1E3 - Pilot". A missing season or episode number is
// left out with its letter ("E3 - Pilot", "S1 - Pilot"); with neither, the name alone.
QString landscapeSubtitle(const EmbyItem &item);

// The taps. Portrait cards open the episode page for an episode and the detail page for
// anything else, even when that page is on top; MediaCardS always opens the detail page;
// MediaCardH opens the episode page for an episode unless it is the current route, and the
// detail page for anything else. With `episodeInPlace` (a row whose page shows the tapped
// episode itself) an episode opens nothing and false is returned: the card reports it.
void openPortrait(const EmbyItem &item);
void openSearchResult(const EmbyItem &item);
bool openLandscape(const EmbyItem &item, bool episodeInPlace = false);

} // namespace mediacard

// The same for the views: MediaCard.landscapeImage(item, width), ...
class MediaCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString portraitImage(const EmbyItem &item, double width) const;
    Q_INVOKABLE QString landscapeImage(const EmbyItem &item, double width) const;
    Q_INVOKABLE QString landscapeAddress(const EmbyItem &item) const;
    Q_INVOKABLE QString ratingText(const EmbyItem &item) const;
    Q_INVOKABLE QString yearText(const EmbyItem &item) const;
    Q_INVOKABLE QString landscapeTitle(const EmbyItem &item) const;
    Q_INVOKABLE QString landscapeSubtitle(const EmbyItem &item) const;
    // The badges and marks: -1 when not shown.
    Q_INVOKABLE int unplayedCount(const EmbyItem &item) const;
    Q_INVOKABLE double playedFraction(const EmbyItem &item) const;
    Q_INVOKABLE bool played(const EmbyItem &item) const;
    Q_INVOKABLE bool isEpisode(const EmbyItem &item) const;

    Q_INVOKABLE void openPortrait(const EmbyItem &item) const;
    Q_INVOKABLE void openSearchResult(const EmbyItem &item) const;
    Q_INVOKABLE bool openLandscape(const EmbyItem &item, bool episodeInPlace) const;
};
