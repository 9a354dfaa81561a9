// Measurement of the main window, the portion steps, breakpoints at their bounds, option
// lists, and the views' singletons of kavul.core.
#include "util/library_type.h"
#include "util/screen_helper.h"
#include "util/style_string.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The test functions depend on their order. ScreenHelper keeps its first measurement for the whole
// process, and the shared window must be back at 1280 x 720 whenever a test ends, since later ones
// count on that size.
class TstScreenHelper : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickWindow> m_window;

private slots:
    void initTestCase()
    {
        // The main window exists before anything measures, as in the application.
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1280, 720);
        // Empty until something asks for a portion; creating and resizing the window does not
        // measure by itself.
        QVERIFY(!ScreenHelper::shorterSide());
    }

    // Runs first: the first call in the process already measures.
    void firstMeasurementSticks()
    {
        // The shorter side is 720, which falls in the sm step. That step takes the second argument
        // in twelfths: 720 * 2 / 12 = 120 by default, and 720 * 4 / 12 = 240 for (5, 4, 3).
        QCOMPARE(ScreenHelper::getInstance().getPortionAuto(), 120.0);
        QCOMPARE(ScreenHelper::getInstance().getPortionAuto(5, 4, 3), 240.0);
        QCOMPARE(ScreenHelper::shorterSide(), 720.0);
        QCOMPARE(*ScreenHelper::getInstance().viewData(), QSizeF(1280, 720));

        // Entry i holds i + 1 twelfths of the shorter side, so the list runs from 60 to 720 in
        // steps of 60.
        const auto &twelfths = ScreenHelper::getInstance().twelfths();
        QCOMPARE(twelfths.size(), 12);
        QCOMPARE(twelfths.first(), 60.0);
        QCOMPARE(twelfths.last(), 720.0);
        QCOMPARE(pw(1), 60.0);
        QCOMPARE(pw(5), 300.0);
        QCOMPARE(pw(12), 720.0);
        // pw() is not bound to the twelve entries of the list: 24 twelfths give twice the side.
        QCOMPARE(pw(24), 1440.0);

        // Measured anew, a side of 600 would fall in the xs step and give 150 and 250. The
        // unchanged values show that the first measurement is kept.
        m_window->resize(600, 900);
        QCOMPARE(ScreenHelper::getInstance().getPortionAuto(), 120.0);
        QCOMPARE(ScreenHelper::getInstance().getPortionAuto(5, 4, 3), 240.0);
        QCOMPARE(ScreenHelper::shorterSide(), 720.0);
        // breakpointsFollowTheWindow expects a width of 1280 when it starts.
        m_window->resize(1280, 720);
    }

    void shorterSide_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("side");
        QTest::newRow("landscape") << QSizeF(1280, 720) << 720.0;
        QTest::newRow("portrait") << QSizeF(600, 900) << 600.0;
        QTest::newRow("square") << QSizeF(800, 800) << 800.0;
    }

    // Works on the size passed in, so it neither needs nor changes the stored measurement.
    void shorterSide()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, side);
        QCOMPARE(ScreenHelper::shorterSideOf(size), side);
    }

    // The three counts of twelfths belong to the steps below 650, below 1000 and below 1200. The
    // rows stand on both sides of each bound, where the result jumps: 649 * 3 / 12 = 162.25, but
    // 650 * 2 / 12 = 108.33.
    void portionSteps_data()
    {
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("defaults");
        QTest::addColumn<double>("landscapeRow");
        QTest::newRow("600: xs") << 600.0 << 150.0 << 250.0;
        QTest::newRow("649: xs") << 649.0 << 649.0 * 3 / 12 << 649.0 * 5 / 12;
        QTest::newRow("650: sm") << 650.0 << 650.0 * 2 / 12 << 650.0 * 4 / 12;
        QTest::newRow("720: sm") << 720.0 << 120.0 << 240.0;
        QTest::newRow("999: sm") << 999.0 << 999.0 * 2 / 12 << 999.0 * 4 / 12;
        QTest::newRow("1000: md") << 1000.0 << 1000.0 / 12 << 250.0;
        QTest::newRow("1199: md") << 1199.0 << 1199.0 / 12 << 1199.0 * 3 / 12;
        // From 1200 on the counts are ignored and the whole side is returned.
        QTest::newRow("1200: s") << 1200.0 << 1200.0 << 1200.0;
        QTest::newRow("1600: s") << 1600.0 << 1600.0 << 1600.0;
    }

    void portionSteps()
    {
        QFETCH(double, side);
        QFETCH(double, defaults);
        QFETCH(double, landscapeRow);
        // The same counts that getPortionAuto() uses when called without arguments; the 720 row
        // gives the 120 seen in firstMeasurementSticks.
        QCOMPARE(ScreenHelper::portion(side, 3, 2, 1), defaults);
        QCOMPARE(ScreenHelper::portion(side, 5, 4, 3), landscapeRow);
    }

    // Upper bounds belong to the smaller size: 480, 640, 820, 1024 and 1280 are still xs, sm, md,
    // lg and xl. The fractional widths show that there is no gap between neighbours, as 480.5 is
    // already sm. In every row mdAndUp is the opposite of smAndDown.
    void breakpoints_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QString>("size"); // the one of xs sm md lg xl 2xl that holds
        QTest::addColumn<bool>("smAndDown");
        QTest::addColumn<bool>("mdAndUp");
        QTest::addColumn<bool>("lgAndDown");
        QTest::newRow("0") << 0.0 << "xs" << true << false << true;
        QTest::newRow("480") << 480.0 << "xs" << true << false << true;
        QTest::newRow("480.5") << 480.5 << "sm" << true << false << true;
        QTest::newRow("640") << 640.0 << "sm" << true << false << true;
        QTest::newRow("641") << 641.0 << "md" << false << true << true;
        QTest::newRow("820") << 820.0 << "md" << false << true << true;
        QTest::newRow("821") << 821.0 << "lg" << false << true << true;
        QTest::newRow("1024") << 1024.0 << "lg" << false << true << true;
        QTest::newRow("1025") << 1025.0 << "xl" << false << true << false;
        QTest::newRow("1280") << 1280.0 << "xl" << false << true << false;
        QTest::newRow("1280.5") << 1280.5 << "2xl" << false << true << false;
    }

    void breakpoints()
    {
        QFETCH(qreal, width);
        QFETCH(QString, size);
        QFETCH(bool, smAndDown);
        QFETCH(bool, mdAndUp);
        QFETCH(bool, lgAndDown);
        // Each check adds its name or nothing, so the joined text equals the expected name when
        // exactly one holds. Two matches would give a text such as "xssm", and none an empty one.
        const QStringList holds{ScreenBreakpoints::isXs(width) ? "xs" : "", ScreenBreakpoints::isSm(width) ? "sm" : "",
                                ScreenBreakpoints::isMd(width) ? "md" : "", ScreenBreakpoints::isLg(width) ? "lg" : "",
                                ScreenBreakpoints::isXl(width) ? "xl" : "", ScreenBreakpoints::is2Xl(width) ? "2xl" : ""};
        QCOMPARE(holds.join(QString()), size);
        QCOMPARE(ScreenBreakpoints::smAndDown(width), smAndDown);
        QCOMPARE(ScreenBreakpoints::mdAndUp(width), mdAndUp);
        QCOMPARE(ScreenBreakpoints::lgAndDown(width), lgAndDown);
    }

    void breakpointsFollowTheWindow()
    {
        // Made without a window argument, it still has to find the test's window and take its
        // width.
        ScreenBreakpoints breakpoints;
        QCOMPARE(breakpoints.window(), m_window.get());
        QCOMPARE(breakpoints.width(), 1280.0);
        QVERIFY(breakpoints.currentIsXl());

        QSignalSpy changed(&breakpoints, &ScreenBreakpoints::widthChanged);
        m_window->resize(640, 720);
        // The number of signals for one resize is left open; what matters is that bindings are
        // told at least once.
        QVERIFY(changed.count() >= 1);
        QVERIFY(breakpoints.currentIsSm());
        QVERIFY(breakpoints.currentSmAndDown());
        QVERIFY(!breakpoints.currentMdAndUp());
        // singletonsInQml expects the xl size, so the width goes back to 1280.
        m_window->resize(1280, 720);
        QVERIFY(!breakpoints.currentSmAndDown());
    }

    void optionLists()
    {
        const auto &all = sortTypeAll();
        QCOMPARE(all.size(), 17);
        QCOMPARE(sortTypeVideo().size(), 16);
        // The full list is the video list plus one entry at the end, so indexes 0 to 15 mean the
        // same in both.
        QCOMPARE(all.mid(0, 16), sortTypeVideo());
        QCOMPARE(all.at(16), (SortType{QStringLiteral(u"最新集添加时间"), "DateLastContentAdded,SortName"}));
        QCOMPARE(sortTypeVideo().at(0), (SortType{QStringLiteral(u"标题"), "SortName"}));
        QCOMPARE(sortTypeVideo().at(10), (SortType{QStringLiteral(u"发行时间"), "ProductionYear,PremiereDate,SortName"}));
        QCOMPARE(sortTypeVideo().at(14), (SortType{QStringLiteral(u"随机"), "Random"}));
        QCOMPARE(sortTypeVideo().at(15), (SortType{QStringLiteral(u"比特率"), "TotalBitrate,SortName"}));
        // Compares addresses: the function must hand out the shared lists themselves and not
        // copies. An empty type gets the video list.
        QCOMPARE(&sortTypesFor("Series"), &sortTypeAll());
        QCOMPARE(&sortTypesFor("Movie"), &sortTypeVideo());
        QCOMPARE(&sortTypesFor(""), &sortTypeVideo());
        QCOMPARE(sortOrder(), (QStringList{"Descending", "Ascending"}));
        QCOMPARE(subtitleType(), (QStringList{"chinese", "english"}));
        QCOMPARE(preferredVersion(), (QStringList{"2160p", "1080p"}));
        QCOMPARE(StyleString::lgRadius, 15.0);
        QCOMPARE(StyleString::mdRadius, 10.0);
    }

    // The views reach the same values through the kavul.core singletons.
    void singletonsInQml()
    {
        // Declared before the component and the created object, so it is destroyed after them.
        QQmlEngine engine;
        // kavul.core brings its layers' modules through its qmldir, found under this root.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import kavul.core
            QtObject {
                property real portion: ScreenHelper.getPortionAuto()
                property real landscape: ScreenHelper.getPortionAuto(5, 4, 3)
                property real twoTwelfths: ScreenHelper.pw(2)
                property bool xl: ScreenBreakpoints.isXl
                property int videoSorts: LibraryType.sortTypeVideo.count
                property string lastSort: LibraryType.sortTypeAll.get(16).value
                property string seriesLast: LibraryType.sortTypesFor("Series").get(16).title
                property string firstOrder: LibraryType.sortOrder[0]
                property real radius: StyleString.lgRadius + StyleString.mdRadius
                property string time: DisplayText.tickToTimeWithSeconds(37250000000)
                property string size: DisplayText.formatFileSize(1536)
                property string years: DisplayText.yearArea(2015, "2019-05-19T00:00:00.000Z")
            })",
                          QUrl());
        // create() leaves ownership to the caller. On a load error it returns null, and the check
        // below then prints the component's errors.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // These values rest on earlier tests: 120 and 240 come from the measurement kept at a side
        // of 720, pw(2) is 2 * 60, and xl needs the window back at 1280.
        QCOMPARE(object->property("portion").toDouble(), 120.0);
        QCOMPARE(object->property("landscape").toDouble(), 240.0);
        QCOMPARE(object->property("twoTwelfths").toDouble(), 120.0);
        QCOMPARE(object->property("xl").toBool(), true);
        QCOMPARE(object->property("videoSorts").toInt(), 16);
        QCOMPARE(object->property("lastSort").toString(), "DateLastContentAdded,SortName");
        // The title of the same entry whose value is checked above, this time reached through
        // sortTypesFor.
        QCOMPARE(object->property("seriesLast").toString(), QStringLiteral(u"最新集添加时间"));
        QCOMPARE(object->property("firstOrder").toString(), "Descending");
        QCOMPARE(object->property("radius").toDouble(), 25.0);
        // 37250000000 ticks are 3725 seconds: one hour, two minutes and five seconds.
        QCOMPARE(object->property("time").toString(), "1h 2m 5s");
        QCOMPARE(object->property("size").toString(), "1.50 KB");
        QCOMPARE(object->property("years").toString(), "2015 - 2019");
    }
};

// A QQuickWindow needs a GUI application object, which the guiless variant of this macro would not
// create.
QTEST_MAIN(TstScreenHelper)
#include "tst_screen_helper.moc"
