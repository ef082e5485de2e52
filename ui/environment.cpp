/*
 * Answers from getenv and stat, keeping nothing between calls.
 */
#include "environment.h"

#include <cstdlib>
#include <sys/stat.h>

namespace ui {

std::string EnvValue(const char* name, const char* unset) {
    const char* value = std::getenv(name);
    return value ? value : unset;
}

bool PathExists(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links: a dangling one gives false.
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace ui
