#pragma once

// The settings service started on the store of a TempHome (see store_fixture.h).

#include "store_fixture.h"

#include "service/prefs_service.h"

#include <qcoro/qcorotask.h>

#include <memory>

inline std::unique_ptr<PrefsService> startPrefs()
{
    auto prefs = std::make_unique<PrefsService>();
    QCoro::waitFor(prefs->init());
    return prefs;
}

// Waits until what was saved is in the file.
inline void flush(PrefsService &prefs)
{
    QCoro::waitFor(prefs.storage()->flush());
}
