/*
 * Turns a DOS path into a host path by walking its parts from left to right and matching them
 * against the entries really on disk. Directories on the way must exist; the last part may be a
 * device, an entry or a name still free. The finished host path is then tested, with links
 * resolved, against the root and the hidden directory. A refusal travels back as a result holding
 * just a DOS error code. Nothing is kept between calls and nothing on the host is changed.
 */
#include "tools/tvnpc/dos_path.h"

#include <cctype>
#include <system_error>
#include <vector>

namespace tvnpc {

namespace fs = std::filesystem;

namespace {

// Characters DOS allows in a file name besides letters and digits; bytes from
// 0x80 up are allowed too.
bool IsNameCharacter(unsigned char c) {
    // The dot is not in the set, which is how a second dot in a name gets refused. The unsigned
    // parameter matters too: isalnum is undefined for the negative values a plain char can hold.
    return std::isalnum(c) || c >= 0x80 || std::string_view("!#$%&'()-@^_`{}~").find(char(c)) != std::string_view::npos;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Empty parts are kept: "\A\B" gives "", "A", "B", and "A\" ends in an empty part. The resolver
// needs them to recognise a leading separator and to refuse a doubled or trailing one.
std::vector<std::string> SplitParts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// The entry of DIR that PART names: the exact name, or else the one that
// matches without regard to case. Empty when there is none.
std::optional<std::string> FindEntry(const fs::path& dir, const std::string& part) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as an entry and the
    // resolver can refuse it instead of taking the name as free.
    if (fs::exists(fs::symlink_status(dir / part, ec))) return part;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (IsShortName(name) && SameName(name, part)) return name;
    }
    return std::nullopt;
}

bool Inside(const fs::path& root, const fs::path& path) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so a file
    // about to be created can be tested as well.
    const fs::path base = fs::weakly_canonical(root, ec);
    const fs::path target = fs::weakly_canonical(path, ec);
    if (ec) return false;
    auto b = base.begin(), t = target.begin();
    // Compares whole components, not characters: /data/c2 is not inside /data/c. A path equal to
    // the root counts as inside.
    for (; b != base.end(); ++b, ++t)
        if (t == target.end() || *b != *t) return false;
    return true;
}

bool Reachable(const fs::path& root, const fs::path& hidden, const fs::path& path) {
    return Inside(root, path) && (hidden.empty() || !Inside(hidden, path));
}

DosDevice DeviceNamed(const std::string& part) {
    std::string base = part.substr(0, part.find('.'));
    for (char& c : base) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (base == "NUL") return DosDevice::Nul;
    if (base == "CON") return DosDevice::Con;
    for (const char* absent : {"PRN", "AUX", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"})
        if (base == absent) return DosDevice::Absent;
    return DosDevice::None;
}

ResolvedPath Refused(uint16_t error) {
    ResolvedPath r;
    r.error = error;
    return r;
}

}  // namespace

// "README.TXT" passes; "A.B.C" fails because its extension "B.C" holds a dot, and "NAME." fails
// for its empty extension. "." and ".." fail for an empty base, so the resolver must handle them
// before it asks here.
bool IsShortName(const std::string& part) {
    const size_t dot = part.find('.');
    const std::string base = part.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : part.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    if (dot != std::string::npos && extension.empty()) return false;
    for (char c : base + extension)
        if (!IsNameCharacter(static_cast<unsigned char>(c))) return false;
    return true;
}

ResolvedPath ResolveDosPath(const fs::path& root, const std::string& name, const fs::path& hidden) {
    std::string path = name;
    if (path.size() >= 2 && path[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(path[0])) != 'C') return Refused(DOS_PATH_NOT_FOUND);
        path.erase(0, 2);
    }
    std::vector<std::string> parts = SplitParts(path);
    // There is no current directory: "C:X", "\X" and "X" all start at the root.
    if (parts.size() > 1 && parts.front().empty()) parts.erase(parts.begin());  // from the root, which is ours
    std::vector<std::string> hostParts;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part == ".") continue;
        if (part == "..") {
            // Going up just drops the last verified directory: "A\..\B.TXT" looks up A, removes it
            // again and searches the root for B.TXT.
            if (hostParts.empty()) return Refused(DOS_PATH_NOT_FOUND);  // above the root of C:
            hostParts.pop_back();
            continue;
        }
        if (!IsShortName(part)) return Refused(last && !part.empty() ? DOS_FILE_NOT_FOUND : DOS_PATH_NOT_FOUND);
        fs::path dir = root;
        for (const std::string& p : hostParts) dir /= p;
        const std::optional<std::string> entry = FindEntry(dir, part);
        if (!last) {
            std::error_code ec;
            if (!entry || !fs::is_directory(dir / *entry, ec)) return Refused(DOS_PATH_NOT_FOUND);
            hostParts.push_back(*entry);
            continue;
        }
        ResolvedPath resolved;
        // Tested after the directory walk, so "SUB\NUL" still needs an existing SUB. A device
        // returns without a host path and hides a host file of the same name.
        resolved.device = DeviceNamed(part);
        if (resolved.device != DosDevice::None) {
            resolved.exists = true;
            return resolved;
        }
        resolved.host = dir / (entry ? *entry : part);
        resolved.exists = entry.has_value();
        std::error_code ec;
        if (entry && fs::is_symlink(fs::symlink_status(resolved.host, ec))) {
            // From here on the target stands in for the link, so the check below and the caller
            // both work on the file really meant.
            resolved.host = fs::canonical(resolved.host, ec);  // fails for a dangling link
            if (ec) return Refused(DOS_ACCESS_DENIED);
        }
        if (!Reachable(root, hidden, resolved.host)) return Refused(DOS_ACCESS_DENIED);
        return resolved;
    }
    // A path ending in ".." gets here too.
    return Refused(DOS_PATH_NOT_FOUND);  // no file name: the path ends in "."
}

}  // namespace tvnpc
