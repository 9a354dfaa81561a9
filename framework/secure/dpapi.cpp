/*
 * Wraps the Windows calls so that callers handle only standard strings. Both directions lay blobs
 * over the caller's bytes, call the system with its prompts forbidden, and let takeOutput() copy
 * the result and free the system's buffer.
 */
#include "dpapi.h"

#ifdef _WIN32

#include <windows.h>
#include <wincrypt.h>

namespace kv::secure::dpapi {
namespace {

// Points at the caller's bytes without copying them, so they must outlive the blob.
DATA_BLOB blobOf(std::string_view bytes)
{
    DATA_BLOB blob;
    blob.cbData = DWORD(bytes.size());
    blob.pbData = reinterpret_cast<BYTE *>(const_cast<char *>(bytes.data()));
    return blob;
}

bool takeOutput(DATA_BLOB &output, std::string &out)
{
    if (!output.pbData)
        return false;
    out.assign(reinterpret_cast<const char *>(output.pbData), output.cbData);
    // After unprotect() this buffer holds the clear text, so it is wiped before it is freed.
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return true;
}

} // namespace

bool protect(std::string_view plain, std::string_view entropy, std::string &out)
{
    DATA_BLOB input = blobOf(plain);
    DATA_BLOB extra = blobOf(entropy);
    DATA_BLOB output{0, nullptr};
    if (!CryptProtectData(&input, L"kavul", &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return false;
    return takeOutput(output, out);
}

bool unprotect(std::string_view blob, std::string_view entropy, std::string &out)
{
    DATA_BLOB input = blobOf(blob);
    DATA_BLOB extra = blobOf(entropy);
    DATA_BLOB output{0, nullptr};
    if (!CryptUnprotectData(&input, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return false;
    return takeOutput(output, out);
}

} // namespace kv::secure::dpapi

#endif
