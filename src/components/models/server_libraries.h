#pragma once

#include "components/models/item_list_model.h"
#include "registry/service.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>

// A server's libraries in display order and which of them its home page shows. The home
// page's controller holds them; the user page's library page edits both through this face,
// which its binding hands it.
class ServerLibraries : public kv::Service
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the home page's controller")

    Q_PROPERTY(ItemListModel *libraries READ librariesModel CONSTANT)
    Q_PROPERTY(QStringList showLibraryIds READ showLibraryIds NOTIFY showLibraryIdsChanged)

public:
    using kv::Service::Service;

    virtual ItemListModel *librariesModel() = 0;
    virtual QStringList showLibraryIds() const = 0;
    Q_SIGNAL void showLibraryIdsChanged();

    // Moves a library in the display order and stores the order in the server.
    Q_INVOKABLE virtual QCoro::QmlTask moveLibrary(int oldIndex, int newIndex) = 0;
    // Stores which libraries are shown.
    Q_INVOKABLE virtual QCoro::QmlTask setShowLibraryIds(const QStringList &ids) = 0;
};
