// Opens the store in the folder given, writes the keys given as key=value and leaves main
// without closing the store, as the program does with the services it never deletes. Ends
// with 3 when another process has the store open.
#include "store/store.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    auto *store = new kv::Store(QStringLiteral("pelto"));
    store->setFolder(args.at(1));
    // An error inside the waited task is caught there: waitFor would wait on for ever.
    bool inUse = false;
    QCoro::waitFor([](kv::Store *store, bool *inUse) -> QCoro::Task<> {
        try {
            co_await store->open();
        } catch (const kv::StoreInUseError &error) {
            std::fprintf(stderr, "%s\n", error.what());
            *inUse = true;
        }
    }(store, &inUse));
    if (inUse) {
        delete store; // never opened: nothing to keep for the exit
        return 3;
    }
    for (const QString &pair : args.mid(2)) {
        const qsizetype at = pair.indexOf(u'=');
        store->write(pair.left(at).toStdString(), kv::Json(pair.mid(at + 1).toStdString()));
    }
    return 0;
}
