#include "machine/linux/access_checks.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/linux/kernel_files.h"
#include "machine/linux/refusal.h"

namespace {

bool HasRawIo() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    return data[CAP_TO_INDEX(CAP_SYS_RAWIO)].effective & CAP_TO_MASK(CAP_SYS_RAWIO);
}

void CheckLockdown() {
    char text[128], mode[32];
    std::size_t length = 0;
    // No file: a kernel without lockdown (or without securityfs mounted, where a
    // lockdown still shows as a refused mapping or port access).
    if (!ReadKernelFile("/sys/kernel/security/lockdown", text, sizeof text, &length)) return;
    if (!ParseLockdown(text, length, mode, sizeof mode) || std::strcmp(mode, "none") == 0) return;
    Refuse("the kernel is locked down (%s), which blocks port and BAR access; turn Secure Boot off in the "
           "firmware setup, boot without lockdown and run again",
           mode);
}

}  // namespace

void CheckMachineAccess() {
    static bool checked = false;
    if (checked) return;
    checked = true;
    if (geteuid() != 0 || !HasRawIo()) Refuse("tvnprog-linux must run as root (CAP_SYS_RAWIO): sudo ./tvnprog-linux ...");
    CheckLockdown();
}

void CheckNoDriverBound(const LinuxPciFunction& function) {
    char relative[128], path[512], target[512];
    std::snprintf(relative, sizeof relative, "/sys/bus/pci/devices/%s/driver", function.name);
    KernelPath(path, sizeof path, relative);
    const ssize_t length = readlink(path, target, sizeof target - 1);
    if (length < 0) {
        if (errno == ENOENT) return;
        Refuse("cannot read %s: %s", relative, std::strerror(errno));
    }
    target[length] = '\0';
    const char* slash = std::strrchr(target, '/');
    char* driver = slash ? const_cast<char*>(slash) + 1 : target;
    for (char* c = driver; *c; ++c)
        if (*c <= ' ' || *c > '~') *c = '?';  // the line stays one line of text
    Refuse("%s is in use by the kernel driver %s; unbind it first: echo %s > /sys/bus/pci/drivers/%s/unbind",
           function.name, driver, function.name, driver);
}
