#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The state of the search page's result area. C++ uses the lower-case names
// (EmbySearchState::loading); QML uses EmbySearchState.Loading.
namespace EmbySearchStates {
Q_NAMESPACE
QML_NAMED_ELEMENT(EmbySearchState)

enum EmbySearchState {
    loading,
    empty,
    failed,
    result,
    idle,
    Loading = loading,
    Empty = empty,
    Failed = failed,
    Result = result,
    Idle = idle,
};
Q_ENUM_NS(EmbySearchState)

// "EmbySearchState." followed by the value's name.
QString toString(EmbySearchState state);

} // namespace EmbySearchStates

using EmbySearchState = EmbySearchStates::EmbySearchState;
