#pragma once

#include <string>

namespace ui {

// The value of an environment variable, or `unset` when it is not set.
std::string EnvValue(const char* name, const char* unset = "");

// Whether anything at all is at this path.
bool PathExists(const std::string& path);

} // namespace ui
