#pragma once

#include <QString>

#include <string>

// A port named on a command line, as the monitor names ports: a bare name (ttyUSB0) is a
// device in /dev; anything else is a path, made absolute so that the serial component opens
// the same file whatever the working directory does later.
QString DevicePath(const std::string& Port);
