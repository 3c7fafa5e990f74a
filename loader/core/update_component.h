#pragma once
// The interface of the outside update component (Pellmark.dll), shared by the launcher, which
// loads it on its update thread, and by any build of the component.
//
// Both exports are extern "C" and __cdecl, so their names in the DLL are the bare names below and
// GetProcAddress finds them as they stand. The component is handed the launcher's own objects by
// address: it must be built with the same compiler and standard library headers as the launcher,
// so that the containers' layouts match. Records it posts back (WM_LOADER_NOTIFY,
// WM_LOADER_VERSION) are LoaderNotify records from the process heap (HeapAlloc(GetProcessHeap())),
// which the launcher releases. No exception may leave either export: with a static runtime it
// cannot cross from the DLL into the launcher.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "loader/core/loader_notify.h"
#include "loader/core/loader_settings.h"
#include "loader/core/patch_job.h"

// File name of the component, in the launcher's own folder.
constexpr const char* UPDATE_COMPONENT_FILE = "Pellmark.dll";
constexpr const char* UPDATE_START_EXPORT = "OnStartExecute";
constexpr const char* UPDATE_STOP_EXPORT = "OnStopExecute";

using UpdateFileList = std::vector<std::string>;
using UpdateJobList = std::vector<PatchJob>;
using UpdateDigestMap = std::map<std::string, Md5Digest>;

// Runs the whole update synchronously on the launcher's update thread; the result is ignored.
//   window   the application's main window (the background window): where records are posted
//   ftpFiles, httpFiles, jobs, digests   the settings object's m_ftpFiles, m_httpFiles,
//            m_patchJobs and m_fileDigests, left untouched by the launcher while the call runs
//   info     latest:current:server:user:password:port:extra, built for the call
using OnStartExecuteFn = int(__cdecl*)(HWND window, UpdateFileList* ftpFiles,
                                       UpdateFileList* httpFiles, UpdateJobList* jobs,
                                       std::string* info, UpdateDigestMap* digests);
// Asks a running OnStartExecute to stop and returns at once; called on the launcher's UI thread.
using OnStopExecuteFn = void(__cdecl*)();

// A component's own sources define UPDATE_COMPONENT_BUILD before including this header, so that
// its definitions are checked against these declarations and exported.
#ifdef UPDATE_COMPONENT_BUILD
extern "C" {
__declspec(dllexport) int __cdecl OnStartExecute(HWND window, UpdateFileList* ftpFiles,
                                                 UpdateFileList* httpFiles, UpdateJobList* jobs,
                                                 std::string* info, UpdateDigestMap* digests);
__declspec(dllexport) void __cdecl OnStopExecute();
}
#endif
