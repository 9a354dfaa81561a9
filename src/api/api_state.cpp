/*
 * Maps a load state to its text; the capitalised names share the same values, and an unknown value
 * reads as idle.
 */
#include "api_state.h"

namespace APIStates {

QString toString(APIState state)
{
    switch (state) {
    case idle: return QStringLiteral("APIState.idle");
    case loading: return QStringLiteral("APIState.loading");
    case success: return QStringLiteral("APIState.success");
    case failure: return QStringLiteral("APIState.failure");
    }
    return QStringLiteral("APIState.idle");
}

} // namespace APIStates
