/*
 * Writes small ini files into a temporary folder, loads them with LoadFromFolder and compares the
 * resulting fields. UpdateConfig.ini is required and must hold the PacketServerIp key;
 * FontConfig.ini comes after it and may be missing. Values too long for their field are cut,
 * whereas the text conversions, tested on the shared instance, give an empty result when the
 * output does not fit.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "loader/core/loader_settings.h"

namespace {

// "中文" in the three forms the settings hold.
const wchar_t kChineseWide[] = L"\x4E2D\x6587";
// Three bytes a character here and two in code page 936 below. Escapes keep the bytes independent
// of the encoding the source is compiled in.
const char kChineseUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87";
const char kChinese936[] = "\xD6\xD0\xCE\xC4";

// Gives each test its own folder. The fixture object is rebuilt for each test, so the serial
// number is static, and the process id keeps parallel runs apart.
class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        static int serial = 0;
        dir_ = std::string(temp) + "loader_settings_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(++serial);
        CreateDirectoryA(dir_.c_str(), nullptr);
        // The helpers add their own backslash and m_strExeDir is compared with dir_ exactly, so
        // dir_ must not end in one.
        if (!dir_.empty() && dir_.back() == '\\') dir_.pop_back();
    }
    // RemoveDirectoryA only removes an empty folder, so the files go first. Deleting one that a
    // test never wrote simply fails, and the result is ignored.
    void TearDown() override {
        DeleteFileA((dir_ + "\\UpdateConfig.ini").c_str());
        DeleteFileA((dir_ + "\\FontConfig.ini").c_str());
        RemoveDirectoryA(dir_.c_str());
    }
    void Write(const char* name, const std::string& bytes) {
        // Binary mode keeps the \r\n pairs and the UTF-16 bytes as given, and it truncates, so a
        // second write in the same test replaces the first. A failed ASSERT here leaves only this
        // helper, not the calling test.
        FILE* f = std::fopen((dir_ + "\\" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void WriteUpdate(const std::string& body) { Write("UpdateConfig.ini", "[BasicConfig]\r\n" + body); }
    // UTF-16LE with a byte-order mark.
    void WriteFontUtf16(const std::wstring& text) {
        // Each character follows low byte first: 0x4E2D is written as 2D 4E.
        std::string bytes = "\xFF\xFE";
        for (wchar_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
        }
        Write("FontConfig.ini", bytes);
    }
    bool Load() { return settings_.LoadFromFolder(dir_); }

    std::string dir_;
    CLoaderSettings settings_;
};

TEST_F(SettingsFolder, ValuesAreCutToTheirBuffers) {
    WriteUpdate(
        "FileVersion=1.0.10.123\r\nUpdateExeVersion=1.0.0.123\r\n"
        "PacketServerIp=abcdefghij.klmnopqrstuvwxyz\r\nGameProcessName=0123456789abcdefghijkl.exe\r\n"
        "ServerPort=8001\r\nLoginUser=" + std::string(60, 'u') + "\r\nLoginPassword=pw\r\n"
        "PortalUrl=https://portal.test/" + std::string(300, 'p') + "\r\n");
    ASSERT_TRUE(Load());
    // Ten characters are cut to 9 here, while the nine of UpdateExeVersion just fit. The other
    // limits seen below are 19 for the server address and process name, 39 for the user and 259
    // for the URL.
    EXPECT_EQ(settings_.m_strFileVersion, "1.0.10.12");
    EXPECT_EQ(settings_.m_strUpdateExeVersion, "1.0.0.123");
    EXPECT_EQ(settings_.m_strPacketServerIp, "abcdefghij.klmnopqr");
    EXPECT_EQ(settings_.m_strGameProcessName, "0123456789abcdefghi");
    EXPECT_EQ(settings_.m_nServerPort, 8001);
    EXPECT_EQ(settings_.m_strLoginUser, std::string(39, 'u'));
    EXPECT_EQ(settings_.m_strLoginPassword, "pw");
    // The prefix is 20 characters long, so 239 of the 300 p's remain to make 259.
    EXPECT_EQ(settings_.m_strPortalUrl, "https://portal.test/" + std::string(259 - 20, 'p'));
    EXPECT_EQ(settings_.m_strExeDir, dir_);
}

// The whole value is compared without regard to case, so a longer word that merely begins or ends
// with "first" does not count, nor does an empty or absent key.
TEST_F(SettingsFolder, RunIsFirstInAnyCaseButNothingLonger) {
    const struct {
        const char* line;
        bool first;
    } cases[] = {
        {"Run=first\r\n", true},   {"Run=FIRST\r\n", true},    {"Run=First\r\n", true},
        {"Run=firstx\r\n", false}, {"Run=nofirst\r\n", false}, {"Run=\r\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WriteUpdate(std::string("PacketServerIp=127.0.0.1\r\n") + c.line);
        // A fresh object for each case, so a true left by an earlier load cannot pass for this
        // one's result.
        CLoaderSettings s;
        ASSERT_TRUE(s.LoadFromFolder(dir_));
        EXPECT_EQ(s.m_bFirstRun, c.first);
    }
}

// The port falls back to 0 and the login and portal fields to their named defaults. The font texts
// become empty because no FontConfig.ini is written.
TEST_F(SettingsFolder, MissingKeysGiveDefaultsAndMissingFontFileIsNoFailure) {
    WriteUpdate("PacketServerIp=\r\n");  // present but empty is no failure
    ASSERT_TRUE(Load());
    EXPECT_EQ(settings_.m_strPacketServerIp, "");
    EXPECT_EQ(settings_.m_nServerPort, 0);
    EXPECT_FALSE(settings_.m_bFirstRun);
    EXPECT_EQ(settings_.m_strLoginUser, kDefaultLoginUser);
    EXPECT_EQ(settings_.m_strLoginPassword, kDefaultLoginPassword);
    EXPECT_EQ(settings_.m_strPortalUrl, kDefaultPortalUrl);
    EXPECT_EQ(settings_.m_strClickToEnterGame, "");
    EXPECT_EQ(settings_.m_strSureQuit, L"");
    EXPECT_EQ(settings_.m_strTovrinInfo, "");
}

// Shows the reading order: both versions are read before PacketServerIp, and its absence ends the
// load. GameProcessName and WelcomeMessage are present in the files yet keep their earlier values,
// since they would be read later.
TEST_F(SettingsFolder, LoadFailsWithoutPacketServerIpAndStopsThere) {
    settings_.m_strGameProcessName = "untouched";
    settings_.m_strWelcomeMessage = "untouched";
    WriteUpdate("FileVersion=1.0.0.1\r\nUpdateExeVersion=2.0.0.2\r\nGameProcessName=game.exe\r\n");
    WriteFontUtf16(L"[FontConfig]\r\nWelcomeMessage=hello\r\n");
    EXPECT_FALSE(Load());
    EXPECT_EQ(settings_.m_strFileVersion, "1.0.0.1");
    EXPECT_EQ(settings_.m_strUpdateExeVersion, "2.0.0.2");
    EXPECT_EQ(settings_.m_strPacketServerIp, "");
    EXPECT_EQ(settings_.m_strGameProcessName, "untouched");
    EXPECT_EQ(settings_.m_strWelcomeMessage, "untouched");
}

// A failed load still overwrites the fields it reaches: the old version becomes empty rather than
// surviving from an earlier load.
TEST_F(SettingsFolder, LoadFailsWithoutTheFile) {
    settings_.m_strFileVersion = "stale";
    EXPECT_FALSE(Load());
    EXPECT_EQ(settings_.m_strFileVersion, "");
    EXPECT_EQ(settings_.m_strUpdateExeVersion, "");
    EXPECT_EQ(settings_.m_strPacketServerIp, "");
}

TEST_F(SettingsFolder, FontTextsInUtf16AndInTheAnsiCodePage) {
    // The 936 bytes are only read as these characters when that is the system's ANSI code page, so
    // the test stops at once under another.
    ASSERT_EQ(GetACP(), 936u) << "the tests run with LANG=zh_CN.UTF-8";
    const std::wstring cn = kChineseWide;
    const std::wstring body = L"[FontConfig]\r\nClickToEnterGame=" + cn + L"\r\nSureQuit=" + cn +
                              L"?\r\nTovrinInfo=" + cn + L"\r\nLastVersion=" +
                              std::wstring(120, L'x') + L"\r\n[PacketSendFont]\r\nConnectServerSucess=" +
                              cn + L"!\r\n";
    const std::string ansiBody = std::string("[FontConfig]\r\nClickToEnterGame=") + kChinese936 +
                                 "\r\nSureQuit=" + kChinese936 + "?\r\nTovrinInfo=" + kChinese936 +
                                 "\r\nLastVersion=" + std::string(120, 'x') +
                                 "\r\n[PacketSendFont]\r\nConnectServerSucess=" + kChinese936 + "!\r\n";
    // Both encodings of the same content must give identical fields.
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form == 0 ? "UTF-16LE with BOM" : "code page 936");
        WriteUpdate("PacketServerIp=h\r\n");
        if (form == 0) {
            WriteFontUtf16(body);
        } else {
            Write("FontConfig.ini", ansiBody);
        }
        CLoaderSettings s;
        ASSERT_TRUE(s.LoadFromFolder(dir_));
        // The fields differ in how they store text: this one and ConnectServerSucess hold UTF-8,
        // SureQuit holds wide characters, and TovrinInfo stays in the ANSI code page.
        EXPECT_EQ(s.m_strClickToEnterGame, kChineseUtf8);
        EXPECT_EQ(s.m_strSureQuit, cn + L"?");
        EXPECT_EQ(s.m_strTovrinInfo, kChinese936);
        // 120 characters are cut to 99.
        EXPECT_EQ(s.m_strLastVersion, std::string(99, 'x'));
        EXPECT_EQ(s.m_strConnectServerSucess, std::string(kChineseUtf8) + "!");
        EXPECT_EQ(s.m_strWelcomeMessage, "");
    }
}

TEST_F(SettingsFolder, LoadTakesTheExecutablesFolder) {
    CLoaderSettings s;
    // The result is ignored because the test program's folder need not hold an UpdateConfig.ini;
    // m_strExeDir is expected to be set either way.
    s.Load();
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string exe(path);
    EXPECT_EQ(s.m_strExeDir, exe.substr(0, exe.rfind('\\')));
}

// Outputs are limited to 2047 units for Utf8ToWide and WideToUtf8 and 1023 bytes for Utf8ToAnsi.
// One more gives an empty string, not a shortened one, so callers cannot tell overflow from empty
// input by the result.
TEST(SettingsConversions, LimitsGiveTheEmptyText) {
    const CLoaderSettings& s = *CLoaderSettings::Instance();
    EXPECT_EQ(s.Utf8ToWide(""), L"");
    EXPECT_EQ(s.Utf8ToWide(std::string(2047, 'a')), std::wstring(2047, L'a'));
    EXPECT_EQ(s.Utf8ToWide(std::string(2048, 'a')), L"");
    EXPECT_EQ(s.Utf8ToWide(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));  // length, not NUL
    EXPECT_EQ(s.Utf8ToWide(kChineseUtf8), kChineseWide);

    EXPECT_EQ(s.WideToUtf8(L""), "");
    EXPECT_EQ(s.WideToUtf8(std::wstring(2047, L'a').c_str()), std::string(2047, 'a'));
    EXPECT_EQ(s.WideToUtf8(std::wstring(2048, L'a').c_str()), "");
    // The limit counts output bytes, not characters: at three bytes each, 682 characters make 2046
    // and fit, though 683 do not.
    EXPECT_EQ(s.WideToUtf8(std::wstring(682, L'\x4E2D').c_str()).size(), 2046u);
    EXPECT_EQ(s.WideToUtf8(std::wstring(683, L'\x4E2D').c_str()), "");  // 2049 bytes

    EXPECT_EQ(s.Utf8ToAnsi(kChineseUtf8), kChinese936);
    EXPECT_EQ(s.Utf8ToAnsi(std::string(1023, 'a')), std::string(1023, 'a'));
    EXPECT_EQ(s.Utf8ToAnsi(std::string(1024, 'a')), "");
    EXPECT_EQ(CLoaderSettings::Instance(), &s);
}

}  // namespace
