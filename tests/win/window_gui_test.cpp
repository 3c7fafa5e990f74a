#include "win/window_win.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Counting : public win::Window {
public:
    int paints = 0;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 7) ++paints;
        return Default(message, wParam, lParam);
    }
};

std::string UniqueClass(const char* stem) {
    return std::string(stem) + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(GetTickCount());
}

// A window object and a dialog object are looked up separately: a plain window is no dialog.
TEST(WindowLayer, WindowIsNotTakenForADialog) {
    Counting w;
    const std::string cls = UniqueClass("WinLayerTest");
    ASSERT_TRUE(w.Create(cls.c_str(), "", WS_POPUP, 0, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(win::Window::FromHandle(w.Handle()), &w);
    EXPECT_EQ(win::Dialog::FromHandle(w.Handle()), nullptr);
}

// Subclassing a window that already has an object would make the object's own original
// procedure lead back into itself for ever.
TEST(WindowLayer, SecondSubclassOfOneWindowIsRefused) {
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    {
        Counting first, second;
        ASSERT_TRUE(first.Subclass(edit));
        EXPECT_FALSE(second.Subclass(edit));
        EXPECT_EQ(second.Handle(), nullptr);
        SendMessageA(edit, WM_USER + 7, 0, 0);
        EXPECT_EQ(first.paints, 1);
        EXPECT_EQ(second.paints, 0);
        EXPECT_EQ(win::Window::FromHandle(edit), &first);
    }
    EXPECT_EQ(win::Window::FromHandle(edit), nullptr);
    DestroyWindow(edit);
}

// A window of another process cannot be subclassed: nothing of it stays attached, so the object
// neither answers for it nor destroys it later, and it can still take a window of its own.
TEST(WindowLayer, FailedSubclassLeavesNothingAttached) {
    HWND foreign = GetDesktopWindow();
    DWORD pid = 0;
    GetWindowThreadProcessId(foreign, &pid);
    ASSERT_NE(pid, GetCurrentProcessId());
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    {
        Counting w;
        EXPECT_FALSE(w.Subclass(foreign));
        EXPECT_EQ(w.Handle(), nullptr);
        EXPECT_EQ(win::Window::FromHandle(foreign), nullptr);
        ASSERT_TRUE(w.Subclass(edit));
        SendMessageA(edit, WM_USER + 7, 0, 0);
        EXPECT_EQ(w.paints, 1);
    }
    EXPECT_TRUE(IsWindow(foreign));
    EXPECT_TRUE(IsWindow(edit));  // a subclassed control is given back, not destroyed
    DestroyWindow(edit);
}

}  // namespace
