// The yardstick: a minimal Qt Quick window that exits at its first frame on screen, and
// prints when it was mapped too. With --stay it keeps running (screen_watch measures it
// from outside and ends it).
#include "start_time.h"

#include <QGuiApplication>
#include <QQuickView>

#include <cstring>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    MappedReporter mapped;
    app.installEventFilter(&mapped);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/baseline.qml")));
    if (!(argc > 1 && std::strcmp(argv[1], "--stay") == 0))
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [] { reportAndExit("frame on screen"); },
                         Qt::QueuedConnection);
    view.resize(1280, 720);
    view.show();
    return app.exec();
}
