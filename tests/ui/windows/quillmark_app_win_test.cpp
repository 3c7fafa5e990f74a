// The application object: its folder and name, and GDI+ started before the program's entry.
#include "loader/app/quillmark_app_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "loader/ui/z_background_dlg_win.h"
#include "win/gdiplus_win.h"

namespace {

std::string ExePath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

TEST(QuillmarkApp, ModuleDirEndsWithTheLastBackslash) {
    CQuillmarkApp app;
    EXPECT_EQ(app.GetModuleDir(), "");
    app.InitModuleDir();
    const std::string exe = ExePath();
    const std::string dir = app.GetModuleDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_EQ(dir + "uiwin_quillmark_app_win_test.exe", exe);
}

TEST(QuillmarkApp, NameIsTheExecutablesWithoutExtension) {
    EXPECT_EQ(CQuillmarkApp::AppName(), "uiwin_quillmark_app_win_test");
}

TEST(QuillmarkApp, GdiplusIsStartedBeforeMain) {
    // The token is set during static initialisation; a graphics object can be made at once.
    EXPECT_NE(g_gdiplusToken, 0u);
    HDC dc = CreateCompatibleDC(nullptr);
    win::GpGraphics* graphics = nullptr;
    EXPECT_EQ(GdipCreateFromHDC(dc, &graphics), 0);
    if (graphics) GdipDeleteGraphics(graphics);
    DeleteDC(dc);
}

TEST(QuillmarkApp, AnsiToWideStopsAtTheTerminator) {
    EXPECT_EQ(AnsiToWide("C:\\a\\b.png"), L"C:\\a\\b.png");
    EXPECT_EQ(AnsiToWide(""), L"");
    // Code page 936 text becomes its characters.
    EXPECT_EQ(AnsiToWide("读取"), L"\u8bfb\u53d6");
    // No more than 1023 characters come back.
    EXPECT_LE(AnsiToWide(std::string(2000, 'x')).size(), 1023u);
}

}  // namespace
