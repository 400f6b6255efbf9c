#include "machine/host/machine_files.h"

#include <sys/stat.h>

#include <set>
#include <utility>

#include "machine/file_ops.h"

namespace {

std::set<std::pair<dev_t, ino_t>> g_reserved;

}  // namespace

void ReserveMachineFiles(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir, ec)) {
        struct stat st {};
        if (stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) g_reserved.insert({st.st_dev, st.st_ino});
    }
}

uint8_t IsMachineFile(const char* name) {
    struct stat st {};
    return stat(name, &st) == 0 && g_reserved.count({st.st_dev, st.st_ino}) != 0;
}
