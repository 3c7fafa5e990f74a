#pragma once
// The self-updater's command line: version:archive:server:user:password:port, no escaping.

#include <cstdint>
#include <string>

struct TovrinCommandLine {
    std::string m_strVersion;
    std::string m_strPackage;
    std::string m_strServer;
    std::string m_strUser;
    std::string m_strPassword;
    std::int32_t m_nPort = 0;

    // Reads the whole text the system gives for the process. A missing ":" leaves the rest for
    // every later field, so they all repeat the same text.
    void Read(const std::string& commandLine);

    // What the FTP login receives.
    std::uint16_t Port() const { return static_cast<std::uint16_t>(m_nPort & 0xFFFF); }
};

// The decimal number at the start of `text` as the C library's text-to-int conversion reads it:
// leading white space, an optional sign, digits; 0 without a number; clamped to the int range.
std::int32_t LeadingInt(const std::string& text);
