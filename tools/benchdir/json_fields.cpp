/*
 * Reads typed values out of a parsed JSON object and turns each mismatch into a one-line error
 * that names the file and the full path of the field. The readers fetch their value through
 * member, check its type and range, and report through fail, which ends in BadBenchFile. Nested
 * objects become further JsonFields whose path extends the parent's. They refer to the parsed
 * document without copying it, so it must outlive them all.
 */
#include "tools/benchdir/json_fields.h"

#include <algorithm>

#include "tools/benchdir/bench_values.h"

namespace benchdir {

void BadBenchFile(const std::filesystem::path& file, const std::string& what) {
    throw BenchFileError(file.string() + ": " + what);
}

JsonFields::JsonFields(std::filesystem::path file, const nlohmann::json& object, std::string where)
    : file_(std::move(file)), object_(object), where_(std::move(where)) {
    // The checks use the members because the parameters have already been moved from.
    if (!object_.is_object()) BadBenchFile(file_, (where_.empty() ? "the file" : "field \"" + where_ + "\"") +
                                                      " must be a JSON object");
}

// Lets the JSON writer do the escaping, then strips the quotes it puts around the text. Bytes that
// are not valid UTF-8 are replaced; the default handler would throw a JSON exception instead.
std::string FieldName(std::string_view key) {
    const std::string quoted =
        nlohmann::json(std::string(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

// With where_ "adapters[1]" and key "bar" this gives "adapters[1].bar"; at the top level just
// "bar".
std::string JsonFields::path(std::string_view key) const {
    return where_.empty() ? FieldName(key) : where_ + "." + FieldName(key);
}

void JsonFields::fail(std::string_view key, const std::string& what) const {
    BadBenchFile(file_, "field \"" + path(key) + "\": " + what);
}

const nlohmann::json& JsonFields::member(const char* key) const {
    auto it = object_.find(key);
    if (it == object_.end()) fail(key, "missing");
    return *it;
}

bool JsonFields::flag(const char* key) const {
    const auto& value = member(key);
    if (!value.is_boolean()) fail(key, "expected true or false");
    return value.get<bool>();
}

uint32_t JsonFields::hex(const char* key, uint32_t max) const {
    const auto& value = member(key);
    std::optional<uint32_t> parsed;
    if (value.is_string()) parsed = ParseHex(value.get<std::string>());
    // A JSON number leaves parsed empty and so fails like malformed text. With max 0xFF, "0x100"
    // parses to 256 and is refused here too.
    if (!parsed || *parsed > max)
        fail(key, "expected a hexadecimal number from 0x0 to " + FormatHex(max, 1) + ", as a string like \"" +
                      FormatHex(max, 1) + "\"");
    return *parsed;
}

unsigned JsonFields::number(const char* key, unsigned min, unsigned max) const {
    const auto& value = member(key);
    // In parsed text -1 and 2.0 are not unsigned numbers and are refused. The range is compared in
    // 64 bits, since 4294967297 cut to 32 bits first would pass as 1.
    if (!value.is_number_unsigned() || value.get<uint64_t>() < min || value.get<uint64_t>() > max)
        fail(key, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return unsigned(value.get<uint64_t>());
}

std::string JsonFields::text(const char* key) const {
    const auto& value = member(key);
    if (!value.is_string()) fail(key, "expected a string");
    return value.get<std::string>();
}

std::vector<uint8_t> JsonFields::bytes(const char* key, size_t count) const {
    // A value that is not a string already fails inside text, so the message below is for bad
    // digits or a wrong count.
    auto parsed = ParseBytes(text(key));
    if (!parsed || parsed->size() != count)
        fail(key, "expected " + std::to_string(count) + " bytes in hexadecimal, as \"00 11 22 33 44 55 66 77\"");
    return *parsed;
}

JsonFields JsonFields::object(const char* key) const { return JsonFields(file_, member(key), path(key)); }

// An element that is not an object throws from the constructor, under its indexed name. An empty
// array gives an empty vector.
std::vector<JsonFields> JsonFields::objects(const char* key) const {
    const auto& array = member(key);
    if (!array.is_array()) fail(key, "expected an array");
    std::vector<JsonFields> elements;
    for (size_t i = 0; i < array.size(); ++i)
        elements.emplace_back(file_, array[i], path(key) + "[" + std::to_string(i) + "]");
    return elements;
}

std::vector<std::string> JsonFields::texts(const char* key) const {
    const auto& array = member(key);
    // Checked before the conversion, which would otherwise throw the JSON library's own exception
    // rather than BenchFileError.
    if (!array.is_array() || !std::all_of(array.begin(), array.end(), [](const auto& e) { return e.is_string(); }))
        fail(key, "expected an array of strings");
    return array.get<std::vector<std::string>>();
}

// Stops at the first unknown member. It looks at this object only; nested ones need their own
// call.
void JsonFields::allowOnly(std::initializer_list<std::string_view> keys) const {
    for (const auto& [key, value] : object_.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) fail(key, "unknown field");
}

}  // namespace benchdir
