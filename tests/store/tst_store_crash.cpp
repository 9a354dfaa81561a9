// The store survives a crash at any moment: a writer process is killed (SIGKILL) at random
// points of its write loop, again and again, and after each kill the store opens holding
// exactly the state of one completed write, no older than the last one the writer saw
// finished, and no temporary file is left beside it.
#include "crash_state.h"
#include "store_fixture.h"

#include "store/store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <qcoro/qcorotask.h>

class TestStoreCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLeavesOneCompleteState_data()
    {
        QTest::addColumn<int>("payloadBytes");
        QTest::addColumn<int>("kills");
        QTest::newRow("220 KB store") << 220 * 1000 << 60;
        QTest::newRow("2 MB store") << 2 * 1000 * 1000 << 40;
    }

    void killedWriterLeavesOneCompleteState()
    {
        QFETCH(int, payloadBytes);
        QFETCH(int, kills);
        TempHome home;
        const QString folder = home.documents();
        // The seed is printed, so a failing run can be repeated.
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo() << "seed" << seed;
        QRandomGenerator random(seed);

        QElapsedTimer budget;
        budget.start();
        qint64 lastDone = 0;
        int killed = 0;
        while (killed < kills && budget.elapsed() < 25000) {
            QProcess writer;
            writer.start(QStringLiteral(KAVUL_STORE_CRASH_WRITER), {folder, QString::number(payloadBytes)});
            QVERIFY(writer.waitForStarted(10000));
            // Into its loop first, then a random moment of a later write.
            QVERIFY2(writer.waitForReadyRead(20000), qPrintable(writer.readAllStandardError()));
            QTest::qWait(int(random.bounded(120)));
            writer.kill();
            QVERIFY(writer.waitForFinished(10000));
            ++killed;
            for (const QByteArray &line : writer.readAllStandardOutput().split('\n')) {
                if (line.startsWith("done "))
                    lastDone = std::max(lastDone, line.mid(5).toLongLong());
            }

            kv::Store store(QStringLiteral("pelto"));
            store.setFolder(folder);
            QCoro::waitFor(store.open());
            const kv::Json &seq = store.read("seq");
            QVERIFY2(seq.is_number_integer(), "the store lost its state");
            const qint64 n = seq.get<qint64>();
            QVERIFY2(n >= lastDone, qPrintable(QStringLiteral("holds write %1, write %2 was done").arg(n).arg(lastDone)));
            const kv::Json expected = crashState(n, payloadBytes);
            for (const auto &[key, value] : expected.items())
                QVERIFY2(store.read(key) == value, qPrintable(QStringLiteral("%1 is not that of write %2")
                                                                  .arg(QString::fromStdString(key))
                                                                  .arg(n)));
            QCoro::waitFor(store.flush());
            const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            QCOMPARE(left, QStringList({QStringLiteral("pelto.bak"), QStringLiteral("pelto.gs"), QStringLiteral("pelto.lock")}));
            lastDone = n;
        }
        QVERIFY2(killed >= 5, "too few kills within the time budget");
        qInfo() << killed << "kills, last state" << lastDone;
    }
};

QTEST_GUILESS_MAIN(TestStoreCrash)
#include "tst_store_crash.moc"
