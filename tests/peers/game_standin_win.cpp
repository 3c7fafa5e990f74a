// Stand-in for the game the launcher starts: notes beside itself (game-record.txt) the command
// line it got, its own folder, its current folder, how it was asked to show its window and the
// LoginServer Address it reads from game_client_config.xml in its own folder. The launcher's
// tests also use it as a stand-in for tovrin.exe, to see how that one is started.

#include <windows.h>

#include <string>

#include "tinyxml.h"

namespace {

std::string Folder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    std::string folder = path;
    folder.erase(folder.find_last_of('\\'));
    return folder;
}

std::string LoginAddress(const std::string& file) {
    TiXmlDocument doc;
    if (!doc.LoadFile(file.c_str())) return "<no file>";
    TiXmlElement* root = doc.RootElement();
    TiXmlElement* login = root ? root->FirstChildElement("LoginServer") : nullptr;
    const char* address = login ? login->Attribute("Address") : nullptr;
    return address ? address : "<none>";
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string folder = Folder();
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    GetStartupInfoA(&startup);
    const std::string show = std::to_string(startup.dwFlags & STARTF_USESHOWWINDOW) + " " +
                             std::to_string(startup.wShowWindow);
    const std::string note = "cmdline " + std::string(GetCommandLineA()) + "\r\nfolder " + folder +
                             "\r\ncwd " + cwd + "\r\nshow " + show + "\r\naddress " +
                             LoginAddress(folder + "\\game_client_config.xml") + "\r\n";
    const std::string target = folder + "\\game-record.txt";
    const std::string partial = target + ".part";
    HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, note.data(), static_cast<DWORD>(note.size()), &written, nullptr);
    CloseHandle(file);
    return MoveFileExA(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
