// Writes the resources of a program to standard output: its icon groups, version
// strings and manifest.
//   kavul_resource_check <program>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

#pragma pack(push, 2)
// Two-byte packing makes an entry 14 bytes long, as it is stored in the resource. With default
// alignment it would grow to 16, and each entry after the first would be read from the wrong
// offset.
struct GroupIconEntry
{
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader
{
    WORD reserved;
    WORD type;
    WORD count;
    // Declared with one element, but the data runs on for as many entries as count says.
    GroupIconEntry entries[1];
};
#pragma pack(pop)

// Returning TRUE keeps the enumeration going. Groups named by a string are passed over, because
// the name is printed as a number below.
BOOL CALLBACK listIconGroup(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR)
{
    if (!IS_INTRESOURCE(name))
        return TRUE;
    HRSRC found = FindResourceW(module, name, type);
    const auto *group = static_cast<const GroupIconHeader *>(LockResource(LoadResource(module, found)));
    std::printf("icon-group %u images=%u\n", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)), group->count);
    for (WORD i = 0; i < group->count; ++i) {
        const GroupIconEntry &entry = group->entries[i];
        // A byte cannot hold 256, so an icon of that size stores 0 and is printed as 256.
        std::printf("icon %ux%u bits=%u\n", entry.width ? entry.width : 256, entry.height ? entry.height : 256,
                    entry.bitCount);
    }
    return TRUE;
}

// Looks in one fixed string table. A name that is not there prints no line at all.
void printVersionString(const void *block, const wchar_t *name)
{
    wchar_t *value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (VerQueryValueW(block, path.c_str(), reinterpret_cast<void **>(&value), &length) && value)
        std::printf("version %ls=%ls\n", name, value);
}

} // namespace

// Ends with 2 when no program is named and 1 when it cannot be loaded. Absent resources just leave
// their lines out and still end with 0.
int wmain(int argc, wchar_t **argv)
{
    if (argc < 2)
        return 2;
    // Mapped as data, so no code of the program runs while its resources are read.
    HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        std::printf("cannot load %ls\n", argv[1]);
        return 1;
    }
    EnumResourceNamesW(module, RT_GROUP_ICON, &listIconGroup, 0);

    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &handle);
    std::string block(size, '\0');
    if (size && GetFileVersionInfoW(argv[1], 0, size, block.data())) {
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT length = 0;
        if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed)
            std::printf("version fixed %u.%u.%u\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                        HIWORD(fixed->dwFileVersionLS));
        for (const wchar_t *name : {L"FileVersion", L"ProductVersion", L"FileDescription", L"InternalName",
                                    L"ProductName", L"OriginalFilename"})
            printVersionString(block.data(), name);
    }

    if (HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const char *text = static_cast<const char *>(LockResource(LoadResource(module, manifest)));
        // Resource data has no terminating null, so the precision bounds the print to the
        // resource's size.
        std::printf("manifest-begin\n%.*s\nmanifest-end\n", static_cast<int>(SizeofResource(module, manifest)), text);
    }
    FreeLibrary(module);
    return 0;
}
