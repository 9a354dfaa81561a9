// Writes the store in a loop until it is killed: the n-th write stores crashState(n), and
// once the store reports it on disk, "done n" is printed. It starts after the number the
// store already holds.
#include "crash_state.h"
#include "store/store.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    kv::Store store(QStringLiteral("pelto"));
    store.setFolder(args.at(1));
    const int payloadBytes = args.at(2).toInt();
    QCoro::waitFor(store.open());
    qint64 n = store.read("seq").is_number_integer() ? store.read("seq").get<qint64>() : 0;
    bool ok = false;
    QObject::connect(&store, &kv::Store::written, &store, [&ok](bool written) { ok = written; });
    for (;;) {
        ++n;
        const kv::Json state = crashState(n, payloadBytes);
        for (const auto &[key, value] : state.items())
            store.write(key, value);
        QCoro::waitFor(store.flush());
        if (!ok)
            return 1;
        std::printf("done %lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}
