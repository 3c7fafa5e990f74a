#include "loader/core/outside_text.h"

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Windows opens these devices whatever folder or extension goes with them.
bool IsDeviceName(const std::string& name) {
    const std::size_t dot = name.find('.');
    std::string stem = name.substr(0, dot);
    // A lead byte that ends the name without its second byte is dropped by the file functions
    // (Wine opens "NUL" followed by one as the device); which bytes lead depends on the code page.
    if (dot == std::string::npos && !stem.empty() && static_cast<unsigned char>(stem.back()) >= 0x80)
        stem.pop_back();
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = Upper(c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
        stem == "CONOUT$")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

bool IsVersionText(const std::string& text) {
    int parts = 1;
    std::size_t digits = 0;
    for (char c : text) {
        if (c == '.') {
            if (digits == 0 || ++parts > 4) return false;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > kVersionPartDigits) return false;
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

bool IsCommandLineField(const std::string& text, bool required) {
    if (required && text.empty()) return false;
    for (unsigned char c : text)
        if (c == ':' || c == ' ' || IsControl(c)) return false;
    return true;
}

bool IsSafeFileName(const std::string& name) {
    if (name.empty() || name.size() > kMaxFileName) return false;
    if (name.find("..") != std::string::npos) return false;
    if (name.find_first_not_of('.') == std::string::npos) return false;
    for (unsigned char c : name) {
        if (IsControl(c)) return false;
        switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return false;
        default:
            break;
        }
    }
    return !IsDeviceName(name);
}
