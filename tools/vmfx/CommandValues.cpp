/*
 * Turns command-line text into exact integers. ReadCount takes a bare run of digits, ReadPair
 * splits at a separator and reads both halves, and the three public parsers build on them. Every
 * number is held in int64 while it is read and bounded by kLargest, so the final casts to int32
 * cannot wrap.
 */
#include "CommandValues.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

namespace vmfx {
namespace {
constexpr std::int64_t kLargest = 1000000000; // far above any size or rate, far below overflow

// Digits only, no sign or space, between 1 and kLargest.
bool ReadCount(const std::string& text, std::int64_t& value) {
    // More than ten digits is refused before the loop, so the int64 value stays far from overflow;
    // ten nines is still read, then rejected by the range check.
    if (text.empty() || text.size() > 10)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= kLargest;
}

bool ReadPair(const std::string& text, char separator, std::int64_t& a, std::int64_t& b) {
    // Splits at the first separator only; a second one stays in the right half and fails as a
    // non-digit, so "1280x720x1" is refused.
    const std::size_t split = text.find(separator);
    return split != std::string::npos && ReadCount(text.substr(0, split), a) &&
           ReadCount(text.substr(split + 1), b);
}

void Reduce(std::int64_t& a, std::int64_t& b) {
    const std::int64_t d = std::gcd(a, b);
    a /= d;
    b /= d;
}
} // namespace

bool ParseFrameSize(const std::string& text, std::int32_t& width, std::int32_t& height,
                    std::string& error) {
    std::int64_t w = 0, h = 0;
    if (!ReadPair(text, 'x', w, h)) {
        error = "--size: \"" + text + "\" is not a size such as 1280x720";
        return false;
    }
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    return true;
}

bool ParseFrameRate(const std::string& text, std::int32_t& numerator, std::int32_t& denominator,
                    std::string& error) {
    // The message is set up front so that every early false return carries it; success clears it
    // at the end.
    error = "--rate: \"" + text + "\" is not a frame rate such as 25, 29.97 or 30000/1001";
    std::int64_t n = 0, d = 1;
    const std::size_t dot = text.find('.');
    if (text.find('/') != std::string::npos) {
        if (!ReadPair(text, '/', n, d))
            return false;
    } else if (dot != std::string::npos) {
        const std::string whole = text.substr(0, dot), fraction = text.substr(dot + 1);
        const auto digits = [](const std::string& part, std::size_t most) {
            return !part.empty() && part.size() <= most &&
                   part.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!digits(whole, 9) || !digits(fraction, 6))
            return false;
        d = 1;
        // d becomes ten to the number of fraction digits: "29.97" gives n 2997 and d 100.
        for (std::size_t i = 0; i < fraction.size(); ++i)
            d *= 10;
        n = std::atoll(whole.c_str()) * d + std::atoll(fraction.c_str());
        // A broadcast rate written short: N·1000/1001 to the digits given.
        const double value = double(n) / double(d);
        const double nominal = std::round(value * 1.001);
        // For "29.97": value 29.97, times 1.001 rounds to 30, and 30·1000/1001 is 29.97003, within
        // 0.006, so the rate becomes 30000/1001. "12.5" rounds to 13, misses by 0.49 and stays
        // 125/10. A whole decimal such as "25.0" is skipped by n % d and stays exact.
        if (n % d != 0 && nominal >= 1 && std::abs(value - nominal * 1000 / 1001) < 0.006) {
            n = static_cast<std::int64_t>(nominal) * 1000;
            d = 1001;
        }
    } else if (!ReadCount(text, n)) {
        return false;
    }
    // Lowest terms come before the bounds check: "12.5" ends as 25/2 and "25.0" as 25/1.
    Reduce(n, d);
    if (n < 1 || n > kLargest || d > kLargest)
        return false;
    numerator = static_cast<std::int32_t>(n);
    denominator = static_cast<std::int32_t>(d);
    error.clear();
    return true;
}

bool ParseAspect(const std::string& text, std::int32_t& numerator, std::int32_t& denominator,
                 std::string& error) {
    std::int64_t n = 0, d = 1;
    // ':' is tried before '/', and a lone count means N:1; the pair is kept as written, not
    // reduced.
    const bool ok = text.find(':') != std::string::npos   ? ReadPair(text, ':', n, d)
                    : text.find('/') != std::string::npos ? ReadPair(text, '/', n, d)
                                                          : ReadCount(text, n);
    if (!ok) {
        error = "--aspect: \"" + text + "\" is not an aspect pair such as 10:11";
        return false;
    }
    numerator = static_cast<std::int32_t>(n);
    denominator = static_cast<std::int32_t>(d);
    return true;
}
} // namespace vmfx
