// Stand-in for ddraw.dll: a DirectDrawCreateEx whose object acts out one failure and records the
// calls made on it, so the launcher's DirectDraw test can be driven down its failure paths.

#include <windows.h>
#include <ddraw.h>

#include <cstring>

#include "tests/peers/prereq_fake_ddraw_win.h"

namespace {

// Acts as a DirectDraw driver that fails on demand: a test picks a mode, the code under test calls
// DirectDrawCreateEx and then the returned object, and the test reads back what was recorded. The
// mode and the record are shared by the factory and every object it makes. Calls that can be told
// to fail are noted before the mode is consulted, so failed ones are recorded too. Nothing resets
// the record, so counts add up for as long as the DLL stays loaded.
int g_mode = kFakeDrawWorks;
FakeDrawSeen g_seen = {};

class FakeDraw : public IDirectDraw7 {
public:
    FakeDraw() { ++g_seen.liveObjects; }
    virtual ~FakeDraw() { --g_seen.liveObjects; }

    STDMETHOD(QueryInterface)(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override {
        // The count is copied out because m_refs is gone once the object deletes itself; 2 gives 1
        // and keeps it, 1 gives 0 and destroys it.
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override {
        ++g_seen.cooperativeCalls;
        g_seen.cooperativeWindow = window;
        g_seen.cooperativeFlags = flags;
        return g_mode == kFakeDrawCooperativeFails ? DDERR_INVALIDPARAMS : DD_OK;
    }
    STDMETHOD(GetAvailableVidMem)(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) override {
        ++g_seen.vidMemCalls;
        // A null caps still counts as a call but leaves the words of the previous call in the
        // record.
        if (caps) {
            g_seen.caps[0] = caps->dwCaps;
            g_seen.caps[1] = caps->dwCaps2;
            g_seen.caps[2] = caps->dwCaps3;
            // The fourth word is read by its offset, 3 * 4 = 12 bytes in, so the code does not
            // depend on what the header calls that member.
            std::memcpy(&g_seen.caps[3], reinterpret_cast<const char*>(caps) + 3 * sizeof(DWORD),
                        sizeof(DWORD));
        }
        // On failure total and free keep whatever the caller had in them.
        if (g_mode == kFakeDrawVidMemFails) return DDERR_NODIRECTDRAWHW;
        if (total) *total = 64u << 20;
        if (free) *free = 32u << 20;
        return DD_OK;
    }

    // Nothing else is used.
    STDMETHOD(Compact)() override { return E_NOTIMPL; }
    STDMETHOD(CreateClipper)(DWORD, LPDIRECTDRAWCLIPPER*, IUnknown*) override { return E_NOTIMPL; }
    STDMETHOD(CreatePalette)(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*, IUnknown*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(CreateSurface)(LPDDSURFACEDESC2, LPDIRECTDRAWSURFACE7*, IUnknown*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(DuplicateSurface)(LPDIRECTDRAWSURFACE7, LPDIRECTDRAWSURFACE7*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumDisplayModes)(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMMODESCALLBACK2) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumSurfaces)(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMSURFACESCALLBACK7) override {
        return E_NOTIMPL;
    }
    STDMETHOD(FlipToGDISurface)() override { return E_NOTIMPL; }
    STDMETHOD(GetCaps)(LPDDCAPS, LPDDCAPS) override { return E_NOTIMPL; }
    STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC2) override { return E_NOTIMPL; }
    STDMETHOD(GetFourCCCodes)(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetGDISurface)(LPDIRECTDRAWSURFACE7*) override { return E_NOTIMPL; }
    STDMETHOD(GetMonitorFrequency)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetScanLine)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetVerticalBlankStatus)(WINBOOL*) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(GUID*) override { return E_NOTIMPL; }
    STDMETHOD(RestoreDisplayMode)() override { return E_NOTIMPL; }
    STDMETHOD(SetDisplayMode)(DWORD, DWORD, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(WaitForVerticalBlank)(DWORD, HANDLE) override { return E_NOTIMPL; }
    STDMETHOD(GetSurfaceFromDC)(HDC, LPDIRECTDRAWSURFACE7*) override { return E_NOTIMPL; }
    STDMETHOD(RestoreAllSurfaces)() override { return E_NOTIMPL; }
    STDMETHOD(TestCooperativeLevel)() override { return E_NOTIMPL; }
    STDMETHOD(GetDeviceIdentifier)(LPDDDEVICEIDENTIFIER2, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(StartModeTest)(LPSIZE, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EvaluateMode)(DWORD, DWORD*) override { return E_NOTIMPL; }

private:
    // Starts at one for the reference DirectDrawCreateEx hands to its caller, so one Release
    // without an AddRef destroys the object.
    ULONG m_refs = 1;
};

}  // namespace

extern "C" {

HRESULT WINAPI DirectDrawCreateEx(GUID* guid, LPVOID* out, REFIID iid, IUnknown* outer) {
    ++g_seen.creates;
    // These three describe the latest call only, while creates adds up; the iid is noted but does
    // not change which object is made.
    g_seen.guidNull = guid == nullptr;
    g_seen.iidIsDirectDraw7 = IsEqualGUID(iid, IID_IDirectDraw7) != FALSE;
    g_seen.outerNull = outer == nullptr;
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (g_mode == kFakeDrawCreateFails) return DDERR_NODIRECTDRAWHW;
    *out = static_cast<IDirectDraw7*>(new FakeDraw());
    return DD_OK;
}

void FakeDrawSetMode(int mode) { g_mode = mode; }

// The pointer leads to the live record: later calls show through it, and it must not be read after
// the DLL is unloaded.
const FakeDrawSeen* FakeDrawGetSeen() { return &g_seen; }

}  // extern "C"
