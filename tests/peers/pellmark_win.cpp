// Stand-in for the outside update component (Pellmark.dll), for the launcher's end-to-end tests
// and the demo. Beside itself it writes what OnStartExecute was handed (pellmark-received.txt),
// then follows the script the test wrote beside it (pellmark-script.txt), one command a line:
//
//   notify CODE VALUE FILE% TOTAL% [TEXT]   post WM_LOADER_NOTIFY (TEXT: UTF-8, rest of the line)
//   version CODE [TEXT]                     post WM_LOADER_VERSION (in TEXT, \r and \n stand for
//                                           CR and LF)
//   sleep MS                                pause
//   wait NAME                               pause until the file NAME exists beside the DLL
//   block                                   pause until OnStopExecute is called
//   probe TAG                               note the main window's labels, bars, start button and
//                                           the browser panes' addresses (LocationURL)
//
// Every step is appended to pellmark-log.txt ("start", "posted notify 3", "stop", "return" ...).
// Built a second time without OnStartExecute (PELLMARK_NO_START). Records come from the process
// heap, as the launcher's own senders allocate them; no exception leaves an export.

#define UPDATE_COMPONENT_BUILD
#include "loader/core/update_component.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "loader/ui/z_button_win.h"
#include "loader/ui/z_color_static_win.h"
#include "tests/peers/record_file_win.h"
#include "win/ole_control_win.h"

namespace {

HMODULE g_module = nullptr;
HANDLE g_stopEvent = nullptr;  // set by OnStopExecute

std::string Beside(const std::string& name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(g_module, path, MAX_PATH - 1);
    std::string folder = path;
    folder.erase(folder.find_last_of('\\') + 1);
    return folder + name;
}

void AppendLog(const std::string& line) {
    std::ofstream out(Beside("pellmark-log.txt"), std::ios::binary | std::ios::app);
    out << line << "\r\n";
}

[[maybe_unused]] std::string Hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string WideToUtf8(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), &out[0], n,
                            nullptr, nullptr);
    return out;
}

bool Post(HWND window, UINT message, int32_t code, int32_t value, int32_t file, int32_t total,
          const std::string& text) {
    auto* record = static_cast<LoaderNotify*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(LoaderNotify)));
    if (!record) return false;
    record->code = code;
    record->value = value;
    record->fileProgress = file;
    record->totalProgress = total;
    std::memcpy(record->text, text.data(), text.size() < 199 ? text.size() : 199);
    if (PostMessageA(window, message, reinterpret_cast<WPARAM>(record), 0)) return true;
    HeapFree(GetProcessHeap(), 0, record);
    return false;
}

// The WebBrowser control's LocationURL property, read through its automation interface.
std::string LocationUrl(IDispatch* control) {
    if (!control) return "<no control>";
    OLECHAR name[] = L"LocationURL";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    if (FAILED(control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return "<no LocationURL>";
    DISPPARAMS none = {};
    VARIANT result;
    VariantInit(&result);
    std::string url = "<not read>";
    if (SUCCEEDED(control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                  &result, nullptr, nullptr)) &&
        result.vt == VT_BSTR)
        url = WideToUtf8(result.bstrVal ? result.bstrVal : L"");
    VariantClear(&result);
    return url;
}

struct FindMain {
    DWORD thread;
    HWND found = nullptr;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM param) {
    auto* f = reinterpret_cast<FindMain*>(param);
    if (GetWindowThreadProcessId(window, nullptr) == f->thread && GetDlgItem(window, 1022)) {
        f->found = window;
        return FALSE;
    }
    return TRUE;
}

// The launcher's controls are our window layer's objects, attached through its window property;
// this module is built from the same headers, so it can read them back.
template <class T>
T* Control(HWND dialog, int id) {
    HWND h = GetDlgItem(dialog, id);
    return h ? static_cast<T*>(static_cast<win::Window*>(GetPropA(h, "win.object"))) : nullptr;
}

std::string Probe(HWND background) {
    FindMain f{GetWindowThreadProcessId(background, nullptr)};
    EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&f));
    if (!f.found) return "no main window";
    std::ostringstream out;
    if (auto* status = Control<CZColorStatic>(f.found, 1017))
        out << "status=" << WideToUtf8(status->m_strText);
    if (auto* now = Control<CZProgress>(f.found, 1020)) out << "|now=" << now->m_nPos;
    if (auto* total = Control<CZProgress>(f.found, 1021))
        out << "|total=" << total->m_nPos << "|totaltext=" << WideToUtf8(total->m_strText);
    if (auto* start = Control<CZStartButton>(f.found, 1022))
        out << "|ready=" << start->m_bReady << "|busy=" << start->m_bBusy
            << "|enabled=" << (IsWindowEnabled(start->Handle()) ? 1 : 0);
    if (auto* v = Control<CZColorStatic>(f.found, 1018)) out << "|nowversion=" << WideToUtf8(v->m_strText);
    if (auto* v = Control<CZColorStatic>(f.found, 1019)) out << "|newversion=" << WideToUtf8(v->m_strText);
    for (int id : {1028, 1029, 1030})
        if (auto* pane = Control<win::OleControlHost>(f.found, id))
            out << "|url" << id << "=" << LocationUrl(pane->Automation());
    return out.str();
}

bool Stopped(DWORD ms) { return WaitForSingleObject(g_stopEvent, ms) == WAIT_OBJECT_0; }

// A script line cannot hold a line break itself.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
            out += text[++i] == 'r' ? '\r' : '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

[[maybe_unused]] void RunScript(HWND window) {
    std::ifstream in(Beside("pellmark-script.txt"), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "notify" || command == "version") {
            int32_t code = 0, value = 0, file = 0, total = 0;
            words >> code;
            if (command == "notify") words >> value >> file >> total;
            std::string text;
            std::getline(words >> std::ws, text);
            if (command == "version") text = Unescape(text);
            const bool ok = Post(window, command == "notify" ? WM_LOADER_NOTIFY : WM_LOADER_VERSION,
                                 code, value, file, total, text);
            AppendLog((ok ? "posted " : "not posted ") + command + " " + std::to_string(code));
        } else if (command == "sleep") {
            DWORD ms = 0;
            words >> ms;
            Sleep(ms);
        } else if (command == "wait") {
            std::string name;
            words >> name;
            const std::string path = Beside(name);
            for (int i = 0; i < 12000 && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
                if (Stopped(10)) break;
            AppendLog("waited " + name);
        } else if (command == "block") {
            AppendLog(Stopped(120000) ? "unblocked" : "block timed out");
        } else if (command == "probe") {
            std::string tag;
            words >> tag;
            AppendLog("probe " + tag + " " + Probe(window));
        }
    }
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        g_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    } else if (reason == DLL_PROCESS_DETACH && g_stopEvent) {
        CloseHandle(g_stopEvent);
    }
    return TRUE;
}

#ifndef PELLMARK_NO_START
int __cdecl OnStartExecute(HWND window, UpdateFileList* ftpFiles, UpdateFileList* httpFiles,
                           UpdateJobList* jobs, std::string* info, UpdateDigestMap* digests) {
    try {
        AppendLog("start");
        std::ostringstream got;
        char cls[128] = {};
        GetClassNameA(window, cls, sizeof(cls));
        got << "class " << cls << "\r\n";
        got << "window " << reinterpret_cast<uintptr_t>(window) << "\r\n";
        if (ftpFiles)
            for (const auto& f : *ftpFiles) got << "ftp " << f << "\r\n";
        if (httpFiles)
            for (const auto& f : *httpFiles) got << "http " << f << "\r\n";
        if (jobs)
            for (const auto& j : *jobs) got << "job " << j.name << " " << int(j.state) << "\r\n";
        if (info) got << "info " << *info << "\r\n";
        if (digests)
            for (const auto& d : *digests)
                got << "digest " << d.first << " " << Hex(d.second.data(), d.second.size()) << "\r\n";
        got << "end\r\n";
        record::Write(Beside("pellmark-received.txt"), got.str());
        RunScript(window);
        AppendLog("return");
    } catch (...) {
        AppendLog("exception");
    }
    return 0;
}
#endif

void __cdecl OnStopExecute() {
    try {
        AppendLog("stop");
        SetEvent(g_stopEvent);
    } catch (...) {
    }
}
