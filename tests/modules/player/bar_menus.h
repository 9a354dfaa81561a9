#pragma once

// The top-bar menus of both players as a hand uses them: a data table of the fit, audio and
// subtitle menus, and a pointer that goes from a menu's button onto an entry and rests there.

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
