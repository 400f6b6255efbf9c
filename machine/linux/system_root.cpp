#include "machine/linux/system_root.h"

#include <cstdio>

namespace {

char g_Root[256] = "";  // empty: the machine's own root

}  // namespace

void UseFakeSystemRootForTests(const char* directory) { std::snprintf(g_Root, sizeof g_Root, "%s", directory); }

bool SystemPath(char* buffer, std::size_t size, const char* path) {
    const int length = std::snprintf(buffer, size, "%s%s", g_Root, path);
    return length >= 0 && std::size_t(length) < size;
}
