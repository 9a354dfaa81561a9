#pragma once

// The state that the crash writer stores at its n-th write. Every key depends on n, so a
// file that mixes two writes, or holds a value no write made, does not match any state.

#include "json/json.h"

#include <string>

inline kv::Json crashState(qint64 n, int payloadBytes)
{
    constexpr int entryBytes = 100;
    kv::Json blob = kv::Json::array();
    for (int i = 0; i < payloadBytes / entryBytes; ++i) {
        std::string entry = std::to_string(n) + ":" + std::to_string(i) + ":";
        entry.resize(entryBytes, char('a' + (n + i) % 26));
        blob.push_back(std::move(entry));
    }
    return kv::Json{{"seq", n}, {"blob", std::move(blob)}, {"end", n}};
}
