#pragma once
// The launcher's one process-wide settings and state object.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "loader/core/patch_job.h"
#include "loader/core/server_entry.h"

using Md5Digest = std::array<unsigned char, 16>;

// Defaults of the login that the link sends when UpdateConfig.ini names none.
extern const char* const kDefaultLoginUser;
extern const char* const kDefaultLoginPassword;
// The portal's web site that the refusal messages send the player to, when UpdateConfig.ini
// names none (key PortalUrl).
extern const char* const kDefaultPortalUrl;

class CLoaderSettings {
public:
    CLoaderSettings() = default;
    CLoaderSettings(const CLoaderSettings&) = delete;
    CLoaderSettings& operator=(const CLoaderSettings&) = delete;

    // The one object, created empty on the first call (made on the UI thread before any other
    // thread exists). Allocation failure throws std::bad_alloc: the launcher cannot run without it.
    static CLoaderSettings* Instance();
    // Released by the quit step only, once no worker thread can reach it.
    static void Destroy();

    // Fills the fields of UpdateConfig.ini and FontConfig.ini of the executable's folder.
    // False only when PacketServerIp cannot be read (file missing or unreadable, key missing).
    bool Load();
    // Load, for a given folder instead of the executable's own.
    bool LoadFromFolder(const std::string& exeDir);

    // UTF-8 (bounded by its length) to UTF-16, at most 2047 units; empty when it does not fit.
    std::wstring Utf8ToWide(const std::string& utf8) const;
    // Zero-terminated UTF-16 to UTF-8, at most 2047 bytes; empty when it does not fit.
    std::string WideToUtf8(const wchar_t* wide) const;
    // UTF-8 to the ANSI code page through Utf8ToWide, at most 1023 bytes; empty when it does not fit.
    std::string Utf8ToAnsi(const std::string& utf8) const;

    std::string m_strGameProcessName;
    std::string m_strPatchServer;
    std::string m_strPatchUser;
    std::string m_strPatchPassword;
    int32_t m_nPatchPort = 0;
    std::string m_strPatchExtra;
    std::vector<std::string> m_ftpFiles;
    std::vector<std::string> m_httpFiles;
    std::vector<PatchJob> m_patchJobs;
    std::map<std::string, Md5Digest> m_fileDigests;
    std::string m_strLatestVersion;
    std::string m_strFileVersion;
    std::string m_strUpdateExeVersion;
    std::string m_strMinVersion;
    std::string m_strExeDir;
    std::string m_strPacketServerIp;
    std::string m_strPacketServerAddr;
    int32_t m_nServerPort = 0;
    std::string m_strLoginUser;
    std::string m_strLoginPassword;
    bool m_bFirstRun = false;
    std::vector<ServerEntry> m_servers;
    std::string m_strGameArgs;

    // FontConfig.ini, section FontConfig.
    std::string m_strDownLoadFinnish;
    std::string m_strDownLoadBegin;
    std::string m_strDownLoadAllFinnish;
    std::string m_strDownLoadFile;
    std::string m_strDownLoadProgress;
    std::string m_strDownLoadAllProgress;
    std::string m_strClickToEnterGame;
    std::string m_strWelcomeMessage;
    std::string m_strNowVersion;
    std::string m_strLastVersion;
    std::wstring m_strDownLoadNowSureQuit;
    std::wstring m_strSureQuit;
    std::wstring m_strQuitGame;
    std::string m_strInstallPhysicalLib;  // ANSI
    std::string m_strInstallPhysXLib;
    std::string m_strTovrinInfo;          // ANSI
    std::string m_strVersionErrorInfo;    // ANSI
    std::string m_strGameOptionInfo;      // ANSI, and the rest of this section too
    std::string m_strScreenSetInfo;
    std::string m_strWindowModeInfo;
    std::string m_strFullScreenModeInfo;
    std::string m_strScreenPixelInfo;
    std::string m_strScreenQuailityInfo;
    std::string m_strOKButtonInfo;
    std::string m_strCancleButtonInfo;
    // FontConfig.ini, section PacketSendFont (UTF-8).
    std::string m_strBeginParseDomain;
    std::string m_strParseDomainSucess;
    std::string m_strParseDomainFail;
    std::string m_strParseAfterSecond;
    std::string m_strBeginConnectServer;
    std::string m_strConnectServerFail;
    std::string m_strReconnectAfterSecond;
    std::string m_strConnectServerSucess;

    // UpdateConfig.ini, BasicConfig: PortalUrl, at most 259 characters; kDefaultPortalUrl when
    // missing. Named by the too-old and missing-updater messages.
    std::string m_strPortalUrl;

private:
    static CLoaderSettings* s_instance;
};
