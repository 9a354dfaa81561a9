// The settings slider row headless: label and value texts, rounding of reported values,
// every step of a drag reported, the thumb's size, and no keyboard focus.
#include "i18n/translations.h"
#include "../../components/view_fixture.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Drives settings slider rows in a small host page and checks what they show and report. Each test
// function, and each row of a data-driven one, gets its own view: init() loads the host and waits
// for the window, cleanup() destroys it, so the reports list on the host's root starts afresh.
// Tests find a row by objectName, then a part inside it, act through synthetic mouse and key
// events or by calling the row's QML function, and read back text properties or the reports.
constexpr auto findIn = &comptest::ViewFixture::findIn<QQuickItem>;

} // namespace

class TestSettingProgressbar : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;

    QQuickItem *row(const char *name) const { return findIn(m_view->rootObject(), QString::fromLatin1(name)); }
    // Looks inside the named row, because part names such as valueText repeat in each row. Both
    // names have to exist in the host page, as the item found is used at once.
    QString text(const char *rowName, const char *part) const
    {
        return findIn(row(rowName), QString::fromLatin1(part))->property("text").toString();
    }
    QVariantList reports() const { return m_view->rootObject()->property("reports").toList(); }
    // Calls the row's QML function without moving the slider, so a test can feed it numbers that
    // no pixel position would give. Arguments and result are QVariant because that is how an
    // untyped QML function appears to the meta-object system.
    double reported(const char *rowName, double sliderValue) const
    {
        QVariant out;
        QMetaObject::invokeMethod(row(rowName), "reported", Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, sliderValue));
        return out.toDouble();
    }

private slots:
    // The import path and the translations are attached to the engine before setSource(), since
    // loading the page already resolves its imports and evaluates its texts. The wait for exposure
    // comes last: mouse events need a window that is shown and laid out.
    void init()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        kv::Translations::instance().attachEngine(m_view->engine());
        m_view->setSource(QUrl::fromLocalFile(qEnvironmentVariable("KAVUL_SOURCE_DIR")
                                              + QStringLiteral("/tests/modules/setting/qml/progressbar_host.qml")));
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup() { m_view.reset(); }

    void textsTruncateOrShowTheFraction()
    {
        QCOMPARE(text("thresholdRow", "titleText"), QStringLiteral("Skip end threshold (Second)"));
        QCOMPARE(row("thresholdRow")->property("labelText").toString(), QStringLiteral("179"));
        QCOMPARE(text("thresholdRow", "valueText"), QStringLiteral("179"));
        QCOMPARE(row("volumeRow")->property("labelText").toString(), QStringLiteral("50"));
        QCOMPARE(text("volumeRow", "valueText"), QStringLiteral("50.0"));
        QCOMPARE(text("disabledRow", "valueText"), QStringLiteral("1.5"));
        // 1.5 shows as "1.5" in the value text but as "1" in the label, so the label drops the
        // fraction; rounding half up would give "2".
        QCOMPARE(row("disabledRow")->property("labelText").toString(), QStringLiteral("1"));
        // A value past the slider's range is shown as it is.
        row("volumeRow")->setProperty("value", 105.0);
        QCOMPARE(text("volumeRow", "valueText"), QStringLiteral("105.0"));
        // findChild() walks QObject parents rather than visual items, so it also reaches objects
        // that hang outside the row's item tree.
        QObject *label = row("volumeRow")->findChild<QObject *>(QStringLiteral("sliderLabel"));
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QStringLiteral("105"));
    }

    void reportedValues_data()
    {
        QTest::addColumn<QString>("rowName");
        QTest::addColumn<double>("slider");
        QTest::addColumn<double>("expected");
        // Dropping the fraction here would give 58.
        QTest::newRow("whole: just below 59") << "volumeRow" << 58.99999999999999 << 59.0;
        QTest::newRow("whole: half up") << "volumeRow" << 61.5 << 62.0;
        // JavaScript's Math.round(-2.5) is -2, so the row needs its own rule for negative halves
        // to reach -3.
        QTest::newRow("whole: negative half away from zero") << "volumeRow" << -2.5 << -3.0;
        QTest::newRow("unchanged with its fraction") << "thresholdRow" << 179.99999999999997 << 179.99999999999997;
    }
    void reportedValues()
    {
        QFETCH(QString, rowName);
        QFETCH(double, slider);
        QFETCH(double, expected);
        QCOMPARE(reported(qPrintable(rowName), slider), expected);
    }

    void dragReportsEveryStep()
    {
        QQuickItem *slider = findIn(row("thresholdRow"), QStringLiteral("slider"));
        QVERIFY(slider);
        // The track starts after the slider's left padding and is availableWidth long; measuring
        // from the item's own edges would miss the ends of the range.
        const QPointF left = slider->mapToScene(QPointF(slider->property("leftPadding").toReal(), slider->height() / 2));
        const qreal width = slider->property("availableWidth").toReal();
        QVERIFY(kvtest::drag(m_view.get(), slider, slider->mapFromScene(left), QPointF(width, 0).toPoint(), 10));
        const QVariantList values = reports();
        // A slider that reported only on release would give a single value here.
        QVERIFY2(values.size() >= 5, qPrintable(QString::number(values.size())));
        QCOMPARE(values.last().toDouble(), 300.0);
        // Each reported value is on one of the 29 steps of 10.
        for (const QVariant &v : values) {
            // The range runs from 10 to 300, so 180 gives (180 - 10) / 10 = 17, a whole step. The
            // small tolerance absorbs floating-point noise.
            const double steps = (v.toDouble() - 10.0) / 10.0;
            QVERIFY2(std::abs(steps - std::round(steps)) < 1e-9, qPrintable(v.toString()));
        }
        QCOMPARE(text("thresholdRow", "valueText"), QStringLiteral("300"));
    }

    // A drag of the tenth-step slider across its whole width and past both ends: each
    // value reported is its division's, with one decimal, the ends exactly 1.0 and 5.0.
    void tenthStepsFromADrag()
    {
        QQuickItem *slider = findIn(row("rateRow"), QStringLiteral("slider"));
        QVERIFY(slider);
        const QPointF left = slider->mapToScene(QPointF(slider->property("leftPadding").toReal(), slider->height() / 2));
        const qreal width = slider->property("availableWidth").toReal();
        // The press lands in the middle, then i = 0 maps to -0.1 of the width, i = 40 to 0.5 and i
        // = 80 to 1.1. One move is 0.015 of the width, or 0.06 on a range of 1 to 5, which is
        // finer than a tenth.
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, (left + QPointF(width * 0.5, 0)).toPoint());
        for (int i = 0; i <= 80; ++i)
            QTest::mouseMove(m_view.get(), (left + QPointF(width * (i / 80.0 * 1.2 - 0.1), 0)).toPoint());
        QCOMPARE(text("rateRow", "valueText"), QStringLiteral("5.0"));
        for (int i = 80; i >= 0; --i)
            QTest::mouseMove(m_view.get(), (left + QPointF(width * (i / 80.0 * 1.2 - 0.1), 0)).toPoint());
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, (left + QPointF(-width * 0.1, 0)).toPoint());
        const QVariantList values = reports();
        QVERIFY2(values.size() >= 30, qPrintable(QString::number(values.size())));
        QStringList texts;
        for (const QVariant &v : values) {
            const double d = v.toDouble();
            // Seventeen significant digits tell any two doubles apart: a value such as
            // 1.7000000000000002 would be printed in full and not match "1.7" below.
            texts << QString::number(d, 'g', 17);
            // The comparison is exact on purpose. Rounding to a whole number of tenths and
            // dividing by 10 gives the double closest to that decimal, so a value with accumulated
            // error differs from it.
            QVERIFY2(std::round(d * 10) / 10 == d && d >= 1.0 && d <= 5.0, qPrintable(texts.last()));
        }
        QVERIFY2(texts.contains(QStringLiteral("5")) && texts.contains(QStringLiteral("1.7")), qPrintable(texts.join(u' ')));
        QCOMPARE(values.last().toDouble(), 1.0);
        QCOMPARE(text("rateRow", "valueText"), QStringLiteral("1.0"));
    }

    void wholeNumbersFromADrag()
    {
        QQuickItem *slider = findIn(row("volumeRow"), QStringLiteral("slider"));
        const QPointF left = slider->mapToScene(QPointF(slider->property("leftPadding").toReal(), slider->height() / 2));
        const qreal width = slider->property("availableWidth").toReal();
        // 37 % of the track is an arbitrary spot away from both ends.
        QVERIFY(kvtest::clickAt(m_view.get(), slider, slider->mapFromScene(left + QPointF(width * 0.37, 0))));
        const QVariantList values = reports();
        QVERIFY(!values.isEmpty());
        for (const QVariant &v : values)
            QCOMPARE(v.toDouble(), std::round(v.toDouble()));
        QVERIFY(text("volumeRow", "valueText").endsWith(QStringLiteral(".0")));
    }

    void thumbKeepsItsSize()
    {
        for (const char *name : {"thresholdRow", "disabledRow"}) {
            QQuickItem *thumb = findIn(row(name), QStringLiteral("thumb"));
            QVERIFY(thumb);
            QCOMPARE(thumb->size(), QSizeF(8, 30));
            QCOMPARE(thumb->property("radius").toReal(), 4.0);
            QCOMPARE(thumb->property("color").value<QColor>(), QColor(0xFF2196F3));
            // The size function is asked for both states whatever the row's own state is, so
            // neither answer may shrink the thumb.
            for (bool enabled : {true, false}) {
                QVariant size;
                QMetaObject::invokeMethod(thumb, "getPreferredSize", Q_RETURN_ARG(QVariant, size), Q_ARG(QVariant, enabled),
                                          Q_ARG(QVariant, true));
                QCOMPARE(size.toSizeF(), QSizeF(8, 30));
            }
        }
    }

    void sliderTakesNoKeyboardFocus()
    {
        QQuickItem *slider = findIn(row("thresholdRow"), QStringLiteral("slider"));
        QCOMPARE(slider->property("focusPolicy").toInt(), int(Qt::NoFocus));
        QVERIFY(!slider->activeFocusOnTab());
        QVERIFY(kvtest::click(m_view.get(), slider));
        QVERIFY(!slider->hasActiveFocus());
        // The click may itself report a value, so the count is taken after it and only the arrow
        // keys can raise it.
        const int afterClick = int(reports().size());
        kvtest::key(m_view.get(), Qt::Key_Right);
        kvtest::key(m_view.get(), Qt::Key_Left);
        QCOMPARE(int(reports().size()), afterClick);
    }
};

// The test class is declared in this .cpp file, so its moc output has to be included below, after
// the full class definition.
QTEST_MAIN(TestSettingProgressbar)
#include "tst_setting_progressbar.moc"
