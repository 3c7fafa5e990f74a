#pragma once
// What the DirectDraw stand-in library (prereq_fake_ddraw.dll) offers a test besides
// DirectDrawCreateEx: the failure to act out, and what it was asked.

#include <windows.h>

enum FakeDrawMode {
    kFakeDrawWorks = 0,
    kFakeDrawCreateFails = 1,      // DirectDrawCreateEx returns a failure code
    kFakeDrawVidMemFails = 2,      // GetAvailableVidMem returns a failure code
    kFakeDrawCooperativeFails = 3  // SetCooperativeLevel returns a failure code
};

struct FakeDrawSeen {
    int creates;
    bool guidNull;
    bool iidIsDirectDraw7;
    bool outerNull;
    int cooperativeCalls;
    HWND cooperativeWindow;
    DWORD cooperativeFlags;
    int vidMemCalls;
    DWORD caps[4];      // the capability words of the GetAvailableVidMem call
    int liveObjects;    // objects created and not yet released to a count of 0
};

using FakeDrawSetModeFn = void (*)(int mode);
using FakeDrawSeenFn = const FakeDrawSeen* (*)();
