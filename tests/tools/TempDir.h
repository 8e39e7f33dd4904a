#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; }
    // Path of Name inside the directory.
    std::string File(std::string_view Name) const;
    // Writes Bytes to the file Name and returns its path.
    std::string Write(std::string_view Name, std::string_view Bytes) const;
    std::string Write(std::string_view Name, const std::vector<std::uint8_t>& Bytes) const;

private:
    std::string FPath;
};

// The whole content of a file; throws std::runtime_error when it cannot be read.
std::string ReadFile(const std::string& Path);
