// A DLL with nothing in it but, for some builds, a version resource: msi.dll of a chosen version
// for the Windows Installer version test, and a library without DirectDrawCreateEx.

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
