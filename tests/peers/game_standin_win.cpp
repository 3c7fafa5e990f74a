// Stand-in for the game the launcher starts: notes beside itself (game-record.txt) the command
// line it got, its own folder, its current folder, how it was asked to show its window and the
// LoginServer Address it reads from game_client_config.xml in its own folder. The launcher's
// tests also use it as a stand-in for tovrin.exe, to see how that one is started.

#include <windows.h>

#include <string>

#include "tests/peers/record_file_win.h"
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
    return record::Write(folder + "\\game-record.txt", note) ? 0 : 1;
}
