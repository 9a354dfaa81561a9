#include "prefs_service.h"

PrefsService::PrefsService(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<> PrefsService::init()
{
    co_return;
}
