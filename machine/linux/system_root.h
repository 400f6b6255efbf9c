// Where the Linux layer finds the kernel's files: /sys/bus/pci/devices and
// /sys/kernel/security/lockdown. The program uses the machine's own root; the
// tests point the layer at a fake tree with UseFakeSystemRootForTests, which
// nothing in the shipped program calls.
#pragma once

#include <cstddef>

void UseFakeSystemRootForTests(const char* directory);

// The file PATH (absolute, from the machine's root) as the layer opens it;
// false when it does not fit into SIZE bytes.
bool SystemPath(char* buffer, std::size_t size, const char* path);
