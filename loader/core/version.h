#pragma once
// Version texts are four decimal parts joined by dots. They are stored, shown, compared for
// sameness and joined into archive names as texts; only the question "which is older" parses them.

#include <cstdint>
#include <string>

struct VersionNumber {
    int32_t part[4];  // in text order, the first part is the most significant
};

// Splits at the first three dots and reads each part as atoi would (leading white space, a sign,
// digits up to the first other character; no digits reads as 0; values beyond int32 saturate).
// A text with fewer than three dots fills the parts it has from the front and leaves the rest 0,
// so "1.2" reads as 1.2.0.0 and "" as 0.0.0.0; text behind a fourth dot belongs to part 4 and
// reads no further than its digits ("1.2.3.4.5" is 1.2.3.4).
VersionNumber ParseVersion(const std::string& text);

// True when a is older than b: the parts compared as signed numbers, most significant first.
bool VersionLess(const VersionNumber& a, const VersionNumber& b);
