/*
 * Loads the two ini files into the settings object and converts text between UTF-8, UTF-16 and the
 * ANSI code page. LoadFromFolder reads UpdateConfig.ini first and gives up when the server key is
 * absent, so the font texts then keep what they held. Otherwise a table drives the reading of
 * FontConfig.ini: each row names a key, the member it fills and the encoding stored there. A
 * conversion that does not fit its buffer yields an empty string, not a cut one.
 */
#include <windows.h>

#include <cstring>
#include <vector>

#include "loader/core/loader_settings.h"
#include "loader/core/patch_plan_win.h"

namespace {

const char kBasic[] = "BasicConfig";

// Buffer sizes of the profile reads: the value is cut to one less than the buffer.
constexpr DWORD kVersionBuffer = 10;  // FileVersion, UpdateExeVersion, Run: 9 characters
constexpr DWORD kNameBuffer = 20;     // PacketServerIp, GameProcessName: 19 characters
// Login texts: 39 characters each, so that both always fit the 80 bytes a login packet leaves.
constexpr DWORD kLoginBuffer = 40;
constexpr DWORD kUrlBuffer = 260;
constexpr DWORD kFontTextBuffer = 100;  // 99 UTF-16 units
constexpr int kAnsiTextBuffer = 256;    // 255 bytes
constexpr int kWideMax = 2047;
constexpr int kUtf8Max = 2047;
constexpr int kAnsiMax = 1023;

// The default stands in for a missing key or file; a key that is present with an empty value gives
// an empty string.
std::string ReadAnsi(const char* key, const char* def, DWORD buffer, const std::string& path) {
    std::vector<char> buf(buffer, '\0');
    GetPrivateProfileStringA(kBasic, key, def, buf.data(), buffer, path.c_str());
    return std::string(buf.data());
}

// Profile key names ignore case, so the search for one must too; only A to Z are folded, whatever
// the locale.
bool SameAsciiNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca = char(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = char(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    // At least one text has ended here, so they match only if both have: "Run" against "Runs"
    // compares zero with 's'.
    return *a == *b;
}

// Whether the section has the key at all: an empty value and a missing key read alike.
bool HasKey(const char* section, const char* key, const std::string& path) {
    // The buffer grows fourfold from 4096 bytes to 16 MB, seven sizes at most.
    for (DWORD size = 4096; size <= (1u << 24); size *= 4) {
        std::vector<char> buf(size, '\0');
        // A null key asks for all key names of the section, each zero-terminated, with one more
        // zero after the last. A missing file or section leaves the buffer empty, and the loop
        // below finds nothing.
        DWORD n = GetPrivateProfileStringA(section, nullptr, "", buf.data(), size, path.c_str());
        // A cut list returns the size less two, 4094 for the first buffer.
        if (n + 2 == size) continue;  // the list of keys was cut: read it again, larger
        for (const char* p = buf.data(); *p; p += std::strlen(p) + 1)
            if (SameAsciiNoCase(p, key)) return true;
        return false;
    }
    // A list still cut at the largest size counts as not having the key.
    return false;
}

enum class Form { Utf8, Ansi, Wide };

// One table row. Form decides which member pointer is used, and the other one is null.
struct FontText {
    const wchar_t* section;
    const wchar_t* key;
    Form form;
    std::string CLoaderSettings::*narrow;
    std::wstring CLoaderSettings::*wide;
};

// The key's spelling serves twice, as the name in the ini file and as the member's name after
// m_str, so renaming a member here also changes the key that is read.
#define UTF8(sec, key) {sec, L## #key, Form::Utf8, &CLoaderSettings::m_str##key, nullptr}
#define ANSI(sec, key) {sec, L## #key, Form::Ansi, &CLoaderSettings::m_str##key, nullptr}
#define WIDE(sec, key) {sec, L## #key, Form::Wide, nullptr, &CLoaderSettings::m_str##key}

const wchar_t kFont[] = L"FontConfig";
const wchar_t kPacket[] = L"PacketSendFont";

const FontText kFontTexts[] = {
    UTF8(kFont, DownLoadFinnish),     UTF8(kFont, DownLoadBegin),
    UTF8(kFont, DownLoadAllFinnish),  UTF8(kFont, DownLoadFile),
    UTF8(kFont, DownLoadProgress),    UTF8(kFont, DownLoadAllProgress),
    UTF8(kFont, ClickToEnterGame),    UTF8(kFont, WelcomeMessage),
    UTF8(kFont, NowVersion),          UTF8(kFont, LastVersion),
    WIDE(kFont, DownLoadNowSureQuit), WIDE(kFont, SureQuit),
    WIDE(kFont, QuitGame),            ANSI(kFont, InstallPhysicalLib),
    UTF8(kFont, InstallPhysXLib),     ANSI(kFont, TovrinInfo),
    ANSI(kFont, VersionErrorInfo),    ANSI(kFont, GameOptionInfo),
    ANSI(kFont, ScreenSetInfo),       ANSI(kFont, WindowModeInfo),
    ANSI(kFont, FullScreenModeInfo),  ANSI(kFont, ScreenPixelInfo),
    ANSI(kFont, ScreenQuailityInfo),  ANSI(kFont, OKButtonInfo),
    ANSI(kFont, CancleButtonInfo),    UTF8(kPacket, BeginParseDomain),
    UTF8(kPacket, ParseDomainSucess), UTF8(kPacket, ParseDomainFail),
    UTF8(kPacket, ParseAfterSecond),  UTF8(kPacket, BeginConnectServer),
    UTF8(kPacket, ConnectServerFail), UTF8(kPacket, ReconnectAfterSecond),
    UTF8(kPacket, ConnectServerSucess),
};
static_assert(sizeof(kFontTexts) / sizeof(kFontTexts[0]) == 33, "FontConfig.ini has 33 texts");

#undef UTF8
#undef ANSI
#undef WIDE

std::string WideToAnsiText(const wchar_t* wide) {
    char buf[kAnsiTextBuffer];
    // Length -1 includes the terminator, so a successful result can be read as a plain string. The
    // longest font text, 99 units, takes 198 bytes in a double-byte code page.
    const int n = WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, wide, -1, buf, kAnsiTextBuffer,
                                      nullptr, nullptr);
    return n > 0 ? std::string(buf) : std::string();
}

}  // namespace

bool CLoaderSettings::Load() { return LoadFromFolder(GetExeDir()); }

bool CLoaderSettings::LoadFromFolder(const std::string& exeDir) {
    m_strExeDir = exeDir;
    const std::string updatePath = m_strExeDir + "\\UpdateConfig.ini";
    const std::string fontPath = m_strExeDir + "\\FontConfig.ini";

    m_strFileVersion = ReadAnsi("FileVersion", "", kVersionBuffer, updatePath);
    m_strUpdateExeVersion = ReadAnsi("UpdateExeVersion", "", kVersionBuffer, updatePath);
    m_strPacketServerIp = ReadAnsi("PacketServerIp", "", kNameBuffer, updatePath);
    // Tests for the key itself, so an empty address still passes. On false, the folder, both
    // versions and the address have already been replaced.
    if (!HasKey(kBasic, "PacketServerIp", updatePath)) return false;
    m_strGameProcessName = ReadAnsi("GameProcessName", "", kNameBuffer, updatePath);

    std::string run = ReadAnsi("Run", "", kVersionBuffer, updatePath);
    // Folding the case lets "First" and "FIRST" count as a first run; any other value, or none,
    // does not.
    for (char& c : run)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    m_bFirstRun = run == "first";

    m_nServerPort = static_cast<int32_t>(
        GetPrivateProfileIntA(kBasic, "ServerPort", 0, updatePath.c_str()));
    m_strLoginUser = ReadAnsi("LoginUser", kDefaultLoginUser, kLoginBuffer, updatePath);
    m_strLoginPassword = ReadAnsi("LoginPassword", kDefaultLoginPassword, kLoginBuffer, updatePath);
    m_strPortalUrl = ReadAnsi("PortalUrl", kDefaultPortalUrl, kUrlBuffer, updatePath);

    // The first call only measures, terminator included; the second fills the string.
    const int wideLen = MultiByteToWideChar(CP_ACP, 0, fontPath.c_str(), -1, nullptr, 0);
    std::wstring wideFontPath(wideLen > 0 ? wideLen : 1, L'\0');
    if (wideLen > 0)
        MultiByteToWideChar(CP_ACP, 0, fontPath.c_str(), -1, &wideFontPath[0], wideLen);

    for (const FontText& t : kFontTexts) {
        wchar_t buf[kFontTextBuffer] = {0};
        // Texts beyond 99 units are cut here, before any conversion; a missing key clears its
        // member.
        GetPrivateProfileStringW(t.section, t.key, L"", buf, kFontTextBuffer, wideFontPath.c_str());
        switch (t.form) {
            case Form::Utf8: this->*t.narrow = WideToUtf8(buf); break;
            case Form::Ansi: this->*t.narrow = WideToAnsiText(buf); break;
            case Form::Wide: this->*t.wide = buf; break;
        }
    }
    return true;
}

std::wstring CLoaderSettings::Utf8ToWide(const std::string& utf8) const {
    // The API treats a zero length as an error and takes the length as an int, hence both bounds.
    if (utf8.empty() || utf8.size() > 0x7fffffff) return std::wstring();
    wchar_t buf[kWideMax];
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), buf, kWideMax);
    // The input length was explicit, so no terminator is written and the count sets the string's
    // size.
    return n > 0 ? std::wstring(buf, static_cast<size_t>(n)) : std::wstring();
}

std::string CLoaderSettings::WideToUtf8(const wchar_t* wide) const {
    if (!wide || !*wide) return std::string();
    // The extra byte holds the terminator, which length -1 makes part of the output.
    char buf[kUtf8Max + 1];
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, buf, kUtf8Max + 1, nullptr, nullptr);
    return n > 0 ? std::string(buf) : std::string();
}

std::string CLoaderSettings::Utf8ToAnsi(const std::string& utf8) const {
    const std::wstring wide = Utf8ToWide(utf8);
    if (wide.empty()) return std::string();
    char buf[kAnsiMax];
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), buf,
                                      kAnsiMax, nullptr, nullptr);
    // Both limits apply: 600 double-byte characters pass the first step but need 1200 bytes here,
    // so the result is empty.
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}
