/*
 * Formats the current local time through a 64-byte buffer; a result that does not fit gives an
 * empty string.
 */
#include "LocalTime.h"

#include <ctime>

namespace host {

std::string localTime(const char* format) {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[64];
    return std::strftime(buf, sizeof buf, format, &local) ? buf : "";
}

}  // namespace host
