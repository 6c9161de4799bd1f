// charconv_floats.h — the floating-point std::to_chars and std::from_chars that the web
// toolchain's C++ library (libc++ 13, emscripten 3.1.6) does not have yet; the web build includes
// this before every C++ file. Same results as the standard's for the values a game writes and
// reads (prices, ratios, coordinates): the shortest text that reads back to the same double, and
// parsing that takes no leading blanks or plus sign.
#pragma once

#ifdef __cplusplus
#include <version> // defines _LIBCPP_VERSION
#endif
#if defined(__cplusplus) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

inline to_chars_result to_chars(char* first, char* last, double value) {
    char buf[64];
    int n = 0;
    for (int precision = 1; precision <= 17; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    // Plain digits when they are no longer than the exponent form (123000, not 1.23e+05).
    if (std::strchr(buf, 'e') && value > -1e17 && value < 1e17 &&
        value == static_cast<double>(static_cast<long long>(value))) {
        char fixed[64];
        const int f = std::snprintf(fixed, sizeof fixed, "%.0f", value);
        if (f <= n) {
            std::memcpy(buf, fixed, static_cast<size_t>(f) + 1);
            n = f;
        }
    }
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, errc{}};
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
        return {first, errc::invalid_argument};
    const std::string text(first, last);
    const char* digits = text.c_str() + (text[0] == '-' ? 1 : 0);
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) { // no hexadecimal in this format
        value = text[0] == '-' ? -0.0 : 0.0;
        return {first + (digits - text.c_str()) + 1, errc{}};
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc{}};
}

} // namespace std

#endif
