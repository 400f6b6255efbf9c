// A bench.json written by an earlier version lacks the fields added since:
// every program refuses it, as a bench.json must name every field. Upgrading
// fills each missing field with the value a fresh bench has and keeps every
// field that is there, the adapters' identities and the flash images as they
// are; what is not bench.json's at all (an unknown field, a bad value, an
// adapter without its kind or IDs) stays an error.
#pragma once

#include <filesystem>
#include <string>

namespace benchdir {

// The bench.json text TEXT with its missing fields filled in, or an empty
// string with ERROR set when TEXT is not a JSON object of bench.json's shape.
std::string UpgradedBenchJson(const std::string& text, std::string& error);

// Upgrades the bench in DIR in place, under the bench lock; the images are
// checked but not written. A bench that still cannot be read: one line on
// stderr and exit status 2, with bench.json as it was.
void UpgradeBench(const std::filesystem::path& dir);

}  // namespace benchdir
