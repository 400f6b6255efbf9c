// Reads the members of one object of bench.json. A member that is missing or
// holds a bad value throws BenchFileError naming the file and the field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace benchdir {

constexpr int BAD_BENCH_STATUS = 2;

// A bench file that cannot be used; what() is the line to show, "FILE: WHAT".
class BenchFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws BenchFileError with "FILE: WHAT".
[[noreturn]] void BadBenchFile(const std::filesystem::path& file, const std::string& what);

// A member's name as a message shows it: a line feed, a quote or a control
// character is written as JSON escapes it, so that the message stays one line
// and sends nothing to the terminal but text.
std::string FieldName(std::string_view key);

class JsonFields {
public:
    // WHERE names the object inside the file, "" for the top level, "adapters[1]" for an element.
    JsonFields(std::filesystem::path file, const nlohmann::json& object, std::string where);

    bool has(const char* key) const { return object_.contains(key); }
    bool flag(const char* key) const;
    uint32_t hex(const char* key, uint32_t max) const;  // a string, "0x1E5A"
    unsigned number(const char* key, unsigned min, unsigned max) const;
    std::string text(const char* key) const;
    std::vector<uint8_t> bytes(const char* key, size_t count) const;  // "53 FF 00 F0 ..."
    JsonFields object(const char* key) const;
    std::vector<JsonFields> objects(const char* key) const;  // an array of objects
    std::vector<std::string> texts(const char* key) const;   // an array of strings
    const nlohmann::json& json() const { return object_; }

    // Rejects members that are not among KEYS, so a misspelt field is not silently ignored.
    void allowOnly(std::initializer_list<std::string_view> keys) const;
    [[noreturn]] void fail(std::string_view key, const std::string& what) const;

private:
    const nlohmann::json& member(const char* key) const;
    std::string path(std::string_view key) const;

    std::filesystem::path file_;
    const nlohmann::json& object_;
    std::string where_;
};

}  // namespace benchdir
