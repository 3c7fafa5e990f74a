#pragma once
// The launcher's application: start-up of the common controls, sockets and the control container,
// the executable's folder, the game's arguments, and the background window's modal loop, which is
// the program's main loop.

#include <windows.h>

#include <string>

class CQuillmarkApp {
public:
    CQuillmarkApp() = default;
    CQuillmarkApp(const CQuillmarkApp&) = delete;
    CQuillmarkApp& operator=(const CQuillmarkApp&) = delete;
    virtual ~CQuillmarkApp() = default;

    // Runs the launcher; always false, so the program ends when it returns. cmdLine is the
    // command line after the program name, unparsed.
    virtual bool InitInstance(const char* cmdLine);
    // The executable's folder up to and including its last backslash.
    void InitModuleDir();
    std::string GetModuleDir() const { return m_strModuleDir; }
    // When the executable's folder cannot be written, one box says so and names it.
    void CheckModuleDirWritable();
    // The application's name, the caption of its message boxes: the executable's file name
    // without its extension.
    static std::string AppName();
    // The code of the quit message that ended the main loop.
    int ExitCode() const { return m_nExitCode; }

    std::string m_strModuleDir;

private:
    int m_nExitCode = 0;
};

// The one application object, constructed before the program's entry runs.
CQuillmarkApp& TheApp();
