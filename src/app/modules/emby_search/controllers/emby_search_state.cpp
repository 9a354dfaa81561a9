/*
 * Gives the text of a search state. The capitalised enumerators share the lower-case values, so
 * these cases cover them too; a value outside the enumeration gets the idle text.
 */
#include "emby_search_state.h"

namespace EmbySearchStates {

QString toString(EmbySearchState state)
{
    switch (state) {
    case loading: return QStringLiteral("EmbySearchState.loading");
    case empty: return QStringLiteral("EmbySearchState.empty");
    case failed: return QStringLiteral("EmbySearchState.failed");
    case result: return QStringLiteral("EmbySearchState.result");
    case idle: return QStringLiteral("EmbySearchState.idle");
    }
    return QStringLiteral("EmbySearchState.idle");
}

} // namespace EmbySearchStates
