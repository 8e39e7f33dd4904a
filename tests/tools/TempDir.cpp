#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TTempDir::TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rxp4417-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory from " + pattern);
    }
    FPath = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

std::string TTempDir::File(std::string_view Name) const {
    return (std::filesystem::path(FPath) / Name).string();
}

std::string TTempDir::Write(std::string_view Name, std::string_view Bytes) const {
    const std::string path = File(Name);
    std::ofstream out(path, std::ios::binary);
    out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

std::string TTempDir::Write(std::string_view Name, const std::vector<std::uint8_t>& Bytes) const {
    return Write(Name, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

std::string ReadFile(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + Path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
