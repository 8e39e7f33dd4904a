#pragma once

#include <string>

// The decimal separator of the user's locale (LC_NUMERIC from the environment), as the
// window shows voltages: "," under ru_RU.UTF-8, "." under C.
std::string LocaleDecimalSeparator();
