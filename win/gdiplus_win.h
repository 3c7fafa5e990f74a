#pragma once
// The few entries of GDI+'s flat interface that the launcher draws its picture with, declared as
// gdiplus.dll exports them (statuses: 0 is Ok).

#include <windows.h>

namespace win {

struct GdiplusStartupInput {
    UINT32 GdiplusVersion;
    void* DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
};

struct GpImage;
struct GpGraphics;

}  // namespace win

extern "C" {
int WINAPI GdiplusStartup(ULONG_PTR* token, const win::GdiplusStartupInput* input, void* output);
void WINAPI GdiplusShutdown(ULONG_PTR token);
int WINAPI GdipLoadImageFromFile(const WCHAR* file, win::GpImage** image);
int WINAPI GdipGetImageWidth(win::GpImage* image, UINT* width);
int WINAPI GdipGetImageHeight(win::GpImage* image, UINT* height);
int WINAPI GdipCreateFromHDC(HDC dc, win::GpGraphics** graphics);
int WINAPI GdipDrawImageRectI(win::GpGraphics* graphics, win::GpImage* image, INT x, INT y,
                              INT width, INT height);
int WINAPI GdipDeleteGraphics(win::GpGraphics* graphics);
int WINAPI GdipDisposeImage(win::GpImage* image);
}
