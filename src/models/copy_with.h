#pragma once

#include <optional>

namespace models {

// The rule of every copyWith: a given change replaces its field, an absent one keeps it.
template<class T>
void take(std::optional<T> &field, const std::optional<T> &change)
{
    if (change)
        field = change;
}

} // namespace models
