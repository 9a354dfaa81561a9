#pragma once

// Protection of small secrets at rest, bound to the current user of the operating system.
// Windows: the per-user data protection API. Elsewhere: authenticated encryption
// (XChaCha20-Poly1305) with a random key kept in a file only the user can read.
//
// A protected value travels in JSON as {"$protected": "<scheme>:<base64>"}; a secret in
// clear is always a JSON string, so the two can never be mistaken for each other.

#include "json/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv::secure {

class Protector
{
public:
    // The protector of the current user, or nullptr (with a console line) when its key
    // cannot be had. Safe to call from any thread; the key is loaded once per key file.
    static std::shared_ptr<const Protector> forCurrentUser();

    // Where the key lives on this platform ("" where the platform keeps it, as on Windows).
    static QString keyFilePath();

    // `context` names the value (e.g. "servers.password"); it is bound into the protected
    // form, so a value moved to another field does not open.
    std::optional<std::string> protect(std::string_view plain, std::string_view context) const;
    std::optional<std::string> unprotect(std::string_view sealed, std::string_view context) const;

    ~Protector();
    Protector(const Protector &) = delete;
    Protector &operator=(const Protector &) = delete;

    struct Key;

private:
    explicit Protector(std::unique_ptr<Key> key);
    std::unique_ptr<Key> m_key;
};

inline constexpr const char *kProtectedKey = "$protected";

// True for the JSON form of a protected value.
bool isProtected(const Json &value);

// The JSON form of `plain` protected; nullopt when protection fails.
std::optional<Json> protectValue(const Protector &protector, const std::string &plain, std::string_view context);

// The clear text of a protected JSON value; nullopt when it cannot be opened.
std::optional<std::string> unprotectValue(const Protector &protector, const Json &value, std::string_view context);

} // namespace kv::secure
