// Opens the store in the folder given, writes the keys given as key=value and leaves main
// without closing the store, as the program does with the services it never deletes.
#include "store/store.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    auto *store = new kv::Store(QStringLiteral("pelto"));
    store->setFolder(args.at(1));
    QCoro::waitFor(store->open());
    for (const QString &pair : args.mid(2)) {
        const qsizetype at = pair.indexOf(u'=');
        store->write(pair.left(at).toStdString(), kv::Json(pair.mid(at + 1).toStdString()));
    }
    return 0;
}
