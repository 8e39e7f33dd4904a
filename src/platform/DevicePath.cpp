#include "DevicePath.h"

#include <filesystem>
#include <system_error>

QString DevicePath(const std::string& Port) {
    if (Port.find('/') == std::string::npos) {
        return QString::fromStdString("/dev/" + Port);
    }
    std::error_code error; // no working directory: the path as given
    const std::filesystem::path path = std::filesystem::absolute(Port, error);
    return QString::fromStdString(error ? Port : path.lexically_normal().string());
}
