// A minimal update component for the controller's tests, built as Pellmark.dll beside the test
// program. OnStartExecute writes what it was handed to probe-received.txt beside itself, posts
// one WM_LOADER_NOTIFY code 20 record, and, when probe-block exists beside it, waits until
// OnStopExecute is called (at most 20 s). No exception leaves an export.

#define UPDATE_COMPONENT_BUILD
#include "loader/core/update_component.h"

#include <cstring>
#include <fstream>
#include <string>

namespace {

HMODULE g_self = nullptr;
HANDLE g_stop = nullptr;

std::string Beside(const char* name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(g_self, path, MAX_PATH - 1);
    std::string folder = path;
    folder.erase(folder.find_last_of('\\') + 1);
    return folder + name;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        g_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    } else if (reason == DLL_PROCESS_DETACH && g_stop) {
        CloseHandle(g_stop);
    }
    return TRUE;
}

extern "C" int __cdecl OnStartExecute(HWND window, UpdateFileList* ftpFiles,
                                      UpdateFileList* httpFiles, UpdateJobList* jobs,
                                      std::string* info, UpdateDigestMap* digests) {
    try {
        std::string out = "window=" + std::to_string(reinterpret_cast<uintptr_t>(window)) + "\n";
        out += "info=" + *info + "\n";
        out += "ftp=";
        for (const auto& f : *ftpFiles) out += f + ",";
        out += "\nhttp=";
        for (const auto& f : *httpFiles) out += f + ",";
        out += "\njobs=";
        for (const auto& j : *jobs) out += j.name + "/" + std::to_string(j.state) + ",";
        out += "\ndigests=";
        for (const auto& d : *digests) out += d.first + "/" + std::to_string(d.second[0]) + ",";
        out += "\nloaded=" + std::to_string(GetModuleHandleA("Pellmark.dll") != nullptr) + "\n";
        std::ofstream(Beside("probe-received.txt"), std::ios::binary | std::ios::trunc) << out;

        auto* record = static_cast<LoaderNotify*>(
            HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(LoaderNotify)));
        if (record) {
            record->code = 20;
            std::strcpy(record->text, "probe running");
            if (!PostMessageA(window, WM_LOADER_NOTIFY, reinterpret_cast<WPARAM>(record), 0))
                HeapFree(GetProcessHeap(), 0, record);
        }
        if (GetFileAttributesA(Beside("probe-block").c_str()) != INVALID_FILE_ATTRIBUTES)
            WaitForSingleObject(g_stop, 20000);
    } catch (...) {
    }
    return 0;
}

extern "C" void __cdecl OnStopExecute() {
    if (g_stop) SetEvent(g_stop);
}
