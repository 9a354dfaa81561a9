#pragma once

// The top-bar menus of both players as a hand uses them: a data table of the fit, audio and
// subtitle menus, and a pointer that goes from a menu's button onto an entry and rests there;
// a table of what each player shows open, for the accessible-name walk.

#include "../../fixtures/hand.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace playertest {

// Columns "button", "popup", "row" (object names) and "pick" (the row to pick) of the menus.
inline void barMenuRows(int fitPick, int audioPick, int subtitlePick)
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("pick");
    QTest::newRow("fit") << QStringLiteral("boxfitButton") << QStringLiteral("fitMenu") << QStringLiteral("fitRow")
                         << fitPick;
    QTest::newRow("audio") << QStringLiteral("audioButton") << QStringLiteral("trackMenu")
                           << QStringLiteral("trackRow") << audioPick;
    QTest::newRow("subtitle") << QStringLiteral("subtitleButton") << QStringLiteral("trackMenu")
                              << QStringLiteral("trackRow") << subtitlePick;
}

// Columns "opener" (the translation key of the button's accessible name; empty: the bars as
// they show) and "shown" (the object name of an item of what it opens) of the bars, the rate
// stepper in them, and each menu, panel and drawer the bars open.
inline void openedPanelRows()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("shown");
    QTest::newRow("bars and rate stepper") << QString() << QStringLiteral("playRateButton");
    QTest::newRow("fit menu") << QStringLiteral("Video_fit") << QStringLiteral("fitRow");
    QTest::newRow("audio menu") << QStringLiteral("Audio_track") << QStringLiteral("trackRow");
    QTest::newRow("subtitle menu") << QStringLiteral("Subtitle") << QStringLiteral("trackRow");
    QTest::newRow("media information") << QStringLiteral("Media_info") << QStringLiteral("paramsTitle");
    QTest::newRow("episode drawer") << QStringLiteral("All_episodes_of_season") << QStringLiteral("episodeCard");
}

// Moves the pointer in steps from the centre of `from` to the centre of `to`, then rests it
// there a second, as a hand reading a menu does.
inline bool restOn(QQuickWindow *window, QQuickItem *from, QQuickItem *to)
{
    const QPointF start = from->mapToScene(kvtest::centreOf(from));
    const QPointF end = to->mapToScene(kvtest::centreOf(to));
    for (int i = 1; i <= 8; ++i) {
        if (!kvtest::move(window, (start + (end - start) * i / 8).toPoint()))
            return false;
        QTest::qWait(30);
    }
    QTest::qWait(1000);
    return true;
}

} // namespace playertest
