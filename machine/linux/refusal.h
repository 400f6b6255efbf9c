// The layer's refusals: one line on standard output, as the system's own
// messages are, and the end of the run with status 1, before any register of
// an adapter is touched.
#pragma once

[[noreturn]] __attribute__((format(printf, 1, 2))) void Refuse(const char* format, ...);
