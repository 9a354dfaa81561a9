/*
 * Checks the colour mathematics and the themes built on it. ThemeData::fromSeed() is compared with
 * a published scheme and called from several threads at once, and the hct functions are tested by
 * round trips and by the lightness of palette tones. The last test sets the current theme on the
 * Theme singleton and watches QML bindings follow it. Derived colours are compared with small
 * tolerances, since they are rounded to 8 bits per channel.
 */
#include "theme/hct.h"
#include "theme/theme.h"

#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using kv::ThemeData;

namespace {

// The largest difference in any one channel, alpha included, not a sum. #6750A4 against #6650A6
// gives 2, from blue.
int channelDistance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                     std::abs(a.alpha() - b.alpha())});
}

// Reads a colour by its property name, so the data table can list roles as text. ThemeData is a
// gadget and not a QObject, hence readOnGadget(). An unknown name has index -1 and yields an
// invalid colour.
QColor role(const ThemeData &theme, const char *name)
{
    const QMetaObject &meta = ThemeData::staticMetaObject;
    return meta.property(meta.indexOfProperty(name)).readOnGadget(&theme).value<QColor>();
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    // The published Material 3 baseline scheme, made from the seed 0xFF6750A4.
    void baselineScheme_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        // The row is named after its role, so a failure report says which colour is off.
        auto row = [](const char *name, QRgb light, QRgb dark) {
            QTest::newRow(name) << QByteArray(name) << QColor::fromRgb(light) << QColor::fromRgb(dark);
        };
        row("primary", 0xFF6750A4, 0xFFD0BCFF);
        row("onPrimary", 0xFFFFFFFF, 0xFF381E72);
        row("primaryContainer", 0xFFEADDFF, 0xFF4F378B);
        row("onPrimaryContainer", 0xFF21005D, 0xFFEADDFF);
        row("secondary", 0xFF625B71, 0xFFCCC2DC);
        row("onSecondary", 0xFFFFFFFF, 0xFF332D41);
        row("secondaryContainer", 0xFFE8DEF8, 0xFF4A4458);
        row("onSecondaryContainer", 0xFF1D192B, 0xFFE8DEF8);
        row("tertiary", 0xFF7D5260, 0xFFEFB8C8);
        row("onTertiary", 0xFFFFFFFF, 0xFF492532);
        row("tertiaryContainer", 0xFFFFD8E4, 0xFF633B48);
        row("onTertiaryContainer", 0xFF31111D, 0xFFFFD8E4);
        row("error", 0xFFBA1A1A, 0xFFFFB4AB);
        row("errorContainer", 0xFFFFDAD6, 0xFF93000A);
        row("background", 0xFFFFFBFE, 0xFF1C1B1F);
        row("onSurface", 0xFF1C1B1F, 0xFFE6E1E5);
        row("surfaceVariant", 0xFFE7E0EC, 0xFF49454F);
        row("onSurfaceVariant", 0xFF49454F, 0xFFCAC4D0);
        row("outline", 0xFF79747E, 0xFF938F99);
        row("outlineVariant", 0xFFCAC4D0, 0xFF49454F);
        row("inverseSurface", 0xFF313033, 0xFFE6E1E5);
        row("onInverseSurface", 0xFFF4EFF4, 0xFF313033);
        row("inversePrimary", 0xFFD0BCFF, 0xFF6750A4);
        row("shadow", 0xFF000000, 0xFF000000);
    }

    void baselineScheme()
    {
        QFETCH(QByteArray, role);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        const auto lightTheme = ThemeData::fromSeed(QColor(0xFF6750A4), ThemeData::Brightness::Light);
        const auto darkTheme = ThemeData::fromSeed(QColor(0xFF6750A4), ThemeData::Brightness::Dark);
        // The fetched variable "role" hides the helper function of that name, so the call needs
        // the leading "::".
        const QColor l = ::role(lightTheme, role.constData());
        const QColor d = ::role(darkTheme, role.constData());
        // Allows each channel to be off by 2, which leaves room for rounding but not for a wrong
        // tone.
        QVERIFY2(channelDistance(l, light) <= 2, qPrintable(l.name() + " vs " + light.name()));
        QVERIFY2(channelDistance(d, dark) <= 2, qPrintable(d.name() + " vs " + dark.name()));
        QVERIFY(!lightTheme.isDark() && darkTheme.isDark());
        QCOMPARE(lightTheme.surfaceTint, lightTheme.primary);
    }

    // Threads asking at once for a scheme nobody has computed yet all get it, equal to what
    // a later call gives, with the font family each asked for.
    void concurrentCallersShareOneScheme()
    {
        // Keep this seed unique in the file. If another test asked for it first, the threads would
        // no longer meet a scheme that has yet to be computed.
        const QColor seed(0xFF00897B); // asked for nowhere else in this test
        constexpr int kThreads = 6;
        // Sized before the threads start, so the vector never reallocates and each thread writes
        // to its own element without a lock.
        std::vector<ThemeData> got(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // The index is captured by value because the loop goes on changing it while the
            // threads run.
            threads.emplace_back([&got, seed, i] {
                got[i] = ThemeData::fromSeed(seed, ThemeData::Brightness::Dark, QString::number(i));
            });
        }
        // The results may be read only after the joins, which also make the threads' writes
        // visible here.
        for (auto &thread : threads)
            thread.join();
        const ThemeData later = ThemeData::fromSeed(seed, ThemeData::Brightness::Dark);
        QVERIFY(later.isDark());
        for (int i = 0; i < kThreads; ++i) {
            QCOMPARE(got[i].primary, later.primary);
            QCOMPARE(got[i].surface, later.surface);
            // The font family is not part of what callers share: thread 3 must get "3" although
            // its colours equal everyone else's.
            QCOMPARE(got[i].fontFamily, QString::number(i));
        }
    }

    void colourRoundTripsThroughHct()
    {
        // Steps of 51 reach both 0 and 255, giving 6 values per channel and 216 colours, greys and
        // pure primaries among them.
        for (int r = 0; r < 256; r += 51) {
            for (int g = 0; g < 256; g += 51) {
                for (int b = 0; b < 256; b += 51) {
                    const QRgb argb = qRgb(r, g, b);
                    const auto hct = kv::hct::fromArgb(argb);
                    const QColor back = QColor::fromRgb(kv::hct::toArgb(hct.hue, hct.chroma, hct.tone));
                    QVERIFY2(channelDistance(back, QColor::fromRgb(argb)) <= 1,
                             qPrintable(QColor::fromRgb(argb).name() + " -> " + back.name()));
                }
            }
        }
    }

    void paletteTonesHoldTheirLightness()
    {
        for (double hue : {0.0, 27.0, 110.0, 200.0, 282.0, 330.0}) {
            for (double chroma : {4.0, 16.0, 48.0, 120.0}) {
                const kv::hct::TonalPalette palette(hue, chroma);
                for (int tone = 0; tone <= 100; tone += 5) {
                    const QRgb argb = palette.tone(tone);
                    // A tone is a target L* lightness. Colours with 8-bit channels cannot hit
                    // every tone exactly, so up to 0.7 of drift is accepted.
                    QVERIFY2(std::abs(kv::hct::lstarFromArgb(argb) - tone) < 0.7,
                             qPrintable(QStringLiteral("hue %1 chroma %2 tone %3").arg(hue).arg(chroma).arg(tone)));
                    // Chroma never exceeds what was asked for (grey adaptation aside).
                    QVERIFY(kv::hct::fromArgb(argb).chroma <= chroma + 3.0);
                }
            }
        }
    }

    void qmlFollowsTheCurrentTheme()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The object binds to Theme before any theme is set here, so its values can turn out right
        // later only if the change signals reach the bindings.
        component.setData(R"(import QtQuick
import kavul.framework
QtObject {
    property color surface: Theme.current.surface
    property color primary: Theme.current.primary
    property bool dark: Theme.dark
    property string font: Theme.current.fontFamily
})",
                          QUrl());
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));

        auto &theme = kv::Theme::instance();
        QSignalSpy changed(&theme, &kv::Theme::currentChanged);
        auto dark = ThemeData::fromSeed(QColor(0xFFF44336), ThemeData::Brightness::Dark, QStringLiteral("Noto Sans CJK SC"));
        theme.setCurrent(dark);
        // Replacing the whole theme sends one signal, however many colours differ.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(view->property("dark").toBool(), true);
        QCOMPARE(view->property("surface").value<QColor>(), dark.surface);
        QCOMPARE(view->property("primary").value<QColor>(), dark.primary);
        QCOMPARE(view->property("font").toString(), QStringLiteral("Noto Sans CJK SC"));

        theme.setCurrent(dark); // the same theme again changes nothing
        QCOMPARE(changed.count(), 1);

        // A second, different theme shows that the bindings stay live after the first update, and
        // that dark goes back to false.
        const auto light = ThemeData::fromSeed(QColor(0xFF1E88E5), ThemeData::Brightness::Light);
        theme.setCurrent(light);
        QCOMPARE(view->property("dark").toBool(), false);
        QCOMPARE(view->property("primary").value<QColor>(), light.primary);
    }
};

// TestTheme is declared with Q_OBJECT in this source file, so its moc output is included below.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
