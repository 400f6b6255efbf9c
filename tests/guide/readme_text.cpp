#include "tests/guide/readme_text.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

std::filesystem::path GuideSourceDir() {
    const char* dir = std::getenv("TVN_SOURCE_DIR");
    return dir && *dir ? dir : TVN_GUIDE_SOURCE_DIR;
}

std::string ReadmeText() {
    std::ifstream in(GuideSourceDir() / "README.md", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadmeSection(const std::string& readme, const std::string& heading) {
    const size_t start = readme.find("\n" + heading + "\n");
    if (start == std::string::npos) return "";
    const size_t end = readme.find("\n#", start + 1);
    return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
