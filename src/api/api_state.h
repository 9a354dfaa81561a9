#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The load state of one block of a screen's data. C++ uses the lower-case names
// (APIState::loading); QML, which needs capitalised enumerators, uses APIState.Loading.
namespace APIStates {
Q_NAMESPACE
QML_NAMED_ELEMENT(APIState)

enum APIState {
    idle,    // nothing requested yet
    loading, // a request is under way
    success, // the data is there, possibly an empty list
    failure, // the request failed or threw
    Idle = idle,
    Loading = loading,
    Success = success,
    Failure = failure,
};
Q_ENUM_NS(APIState)

// "APIState." followed by the value's name.
QString toString(APIState state);

} // namespace APIStates

using APIState = APIStates::APIState;
