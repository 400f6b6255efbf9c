// printf-style formatting into a std::string, for the host tools' readable texts.
#pragma once

#include <cstdio>
#include <string>

template <class... Values>
std::string FormatText(const char* format, Values... values) {
    const int length = std::snprintf(nullptr, 0, format, values...);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, format, values...);
    return text;
}
