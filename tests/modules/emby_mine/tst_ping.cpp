// The latency measurement: which hosts reach the ping program, how outputs (localised ones
// included) are read, and real runs of the system's ping against 127.0.0.1, a refused host,
// a missing program and one that hangs.
#include "controllers/ping.h"
#include "task_runner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

// The pure helpers (host check, argument list, output parser, label text) are tested with fixed
// values, and systemPing() is then run as a whole. The tests share no state, so their order
// doesn't matter.
class TestPing : public QObject
{
    Q_OBJECT

private slots:
    void host_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ipv4") << "127.0.0.1" << true;
        QTest::newRow("name") << "emby.example-1.org" << true;
        QTest::newRow("ipv6") << "::1" << true;
        QTest::newRow("empty") << "" << false;
        // A host that begins with a dash would be read by ping as an option.
        QTest::newRow("option") << "-f" << false;
        QTest::newRow("option with value") << "-c1000" << false;
        QTest::newRow("shell") << "127.0.0.1;rm -rf ~" << false;
        QTest::newRow("substitution") << "$(reboot)" << false;
        QTest::newRow("pipe") << "a|b" << false;
        QTest::newRow("blank") << "a b" << false;
        QTest::newRow("slash") << "../ping" << false;
        QTest::newRow("non ascii") << QStringLiteral(u"例子.com") << false;
        QTest::newRow("newline") << "a\nb" << false;
    }
    void host()
    {
        QFETCH(QString, host);
        QFETCH(bool, accepted);
        QCOMPARE(isPingableHost(host), accepted);
        if (!accepted) {
            // The refusal has to hold in systemPing() itself, not only in the check. It has its
            // own kind, apart from Failed, yet shows the same 9999ms as a missing reply.
            const PingResult result = runTask(systemPing(host));
            QCOMPARE(result.kind, PingResult::Refused);
            QCOMPARE(latencyText(result), QStringLiteral("9999ms"));
        }
    }

    void hostIsLastArgument()
    {
        const QStringList args = pingArguments(QStringLiteral("10.0.0.1"));
        QCOMPARE(args.last(), QStringLiteral("10.0.0.1"));
        // contains() compares whole list entries, so 255 has to be an argument of its own, not
        // joined to its switch.
        QVERIFY(args.contains(QStringLiteral("-4")));
        QVERIFY(args.contains(QStringLiteral("255")));
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("ms"); // -1: no reply
        // The fraction is cut off, not rounded: 35.7 gives 35. The statistics at the end must not
        // disturb the result.
        QTest::newRow("linux") << QByteArray("PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n"
                                             "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=35.7 ms\n\n"
                                             "--- 127.0.0.1 ping statistics ---\n"
                                             "rtt min/avg/max/mdev = 35.7/35.7/35.7/0.000 ms\n")
                               << 35;
        // Neither the word "time" nor a decimal point can be relied on: here "Zeit=0,047" has to
        // give 0.
        QTest::newRow("linux german") << QByteArray("64 Bytes von 10.0.0.1: icmp_seq=1 ttl=64 Zeit=0,047 ms\n") << 0;
        QTest::newRow("windows") << QByteArray("Pinging 10.0.0.1 with 32 bytes of data:\r\n"
                                               "Reply from 10.0.0.1: bytes=32 time=120ms TTL=255\r\n")
                                 << 120;
        // A less-than sign can stand in place of the equals sign, and "<1ms" is read as 0.
        QTest::newRow("windows below 1 ms") << QByteArray("Reply from 127.0.0.1: bytes=32 time<1ms TTL=128\r\n") << 0;
        // Encoded in the local 8-bit encoding, in which a localised program may write its output.
        QTest::newRow("windows chinese")
            << QStringLiteral(u"来自 10.0.0.1 的回复: 字节=32 时间=48ms TTL=52\r\n").toLocal8Bit() << 48;
        QTest::newRow("windows german") << QByteArray("Antwort von 10.0.0.1: Bytes=32 Zeit=1234ms TTL=52\r\n") << 1234;
        QTest::newRow("timeout") << QByteArray("Request timed out.\r\n") << -1;
        // Starts like a successful reply but carries no time, so the opening words can't decide.
        QTest::newRow("unreachable") << QByteArray("Reply from 10.0.0.9: Destination host unreachable.\r\n") << -1;
        // The summary's "time 0ms" has no equals or less-than sign before the number and must not
        // pass for a reply of 0 ms.
        QTest::newRow("linux no answer") << QByteArray("1 packets transmitted, 0 received, 100% packet loss, time 0ms\n")
                                         << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void parse()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, ms);
        const auto parsed = parsePingOutput(output);
        // An empty result becomes -1, which keeps it apart from a real 0 ms.
        QCOMPARE(parsed.value_or(-1), ms);
    }

    void texts()
    {
        QCOMPARE(latencyText({PingResult::Reply, 35}), QStringLiteral("35ms"));
        QCOMPARE(latencyText({PingResult::NoReply, 0}), QStringLiteral("9999ms"));
        // A ping that could not be carried out shows no text, unlike a host that stayed silent.
        QCOMPARE(latencyText({PingResult::Failed, 0}), QString());
    }

    void loopback()
    {
        // Runs the machine's own ping program, so one has to be installed and permitted to run.
        const PingResult result = runTask(systemPing(QStringLiteral("127.0.0.1")));
        QCOMPARE(result.kind, PingResult::Reply);
        QVERIFY(result.ms >= 0 && result.ms < 2000);
    }

    void missingProgram()
    {
        const PingResult result =
            runTask(systemPing(QStringLiteral("127.0.0.1"), 5000ms, QStringLiteral("/nonexistent/ping")));
        QCOMPARE(result.kind, PingResult::Failed);
    }

    void hangingProgramIsStopped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ping"));
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // exec replaces the shell with sleep, so stopping the started process leaves no sleeping
        // child behind.
        script.write("#!/bin/sh\nexec sleep 30\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The 300 ms limit must take effect well before the 10000 given to runTask and the
        // script's 30 seconds.
        const PingResult result = runTask(systemPing(QStringLiteral("127.0.0.1"), 300ms, path), 10000);
        QCOMPARE(result.kind, PingResult::Failed);
    }
};

QTEST_GUILESS_MAIN(TestPing)
#include "tst_ping.moc"
