#pragma once

// The Windows per-user data protection API (CryptProtectData), in plain standard types.
#ifdef _WIN32

#include <string>
#include <string_view>

namespace kv::secure::dpapi {

bool protect(std::string_view plain, std::string_view entropy, std::string &out);
bool unprotect(std::string_view blob, std::string_view entropy, std::string &out);

} // namespace kv::secure::dpapi

#endif
