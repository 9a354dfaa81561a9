// The yardstick: a minimal Qt Quick window that exits at its first frame on screen, and
// prints when it was mapped too.
#include "start_time.h"

#include <QGuiApplication>
#include <QQuickView>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    MappedReporter mapped;
    app.installEventFilter(&mapped);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/baseline.qml")));
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [] { reportAndExit("frame on screen"); },
                     Qt::QueuedConnection);
    view.resize(1280, 720);
    view.show();
    return app.exec();
}
