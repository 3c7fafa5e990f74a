// The progress dialog in this process: its template, and the bar's positions for the counts the
// download callback sends. A stand-in worker drives it instead of the FTP download.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tovrin/resource.h"
#include "tovrin/tovrin_dlg_win.h"

namespace {

// Replaces the dialog's update with a function that runs on its own thread, while the thread that
// called DoModal keeps handling messages.
class DrivenDlg : public CTovrin1Dlg {
public:
    explicit DrivenDlg(std::function<void(DrivenDlg&)> worker) : m_worker(std::move(worker)) {}
    // Joins before the members and the base go away, because the worker uses this object and
    // destroying a joinable std::thread ends the process.
    ~DrivenDlg() override { Join(); }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    // Called from the worker: SendMessage returns only after the dialog's thread has answered, so
    // that thread must still be handling messages.
    int Position() {
        return static_cast<int>(SendMessageA(m_ctrlProgress, PBM_GETPOS, 0, 0));
    }

protected:
    // The window must exist by now, since the workers use Handle() and the bar at once.
    void StartUpdate() override {
        m_thread = std::thread([this] { m_worker(*this); });
    }

private:
    std::function<void(DrivenDlg&)> m_worker;
    std::thread m_thread;
};

// Done ignores both counts and Progress ignores b. They are 64-bit because one case goes past 4
// GiB.
struct Step {
    enum Kind { Start, Progress, Done } kind;
    std::uint64_t a;  // total, or received
    std::uint64_t b;  // resumed
};

// Runs the dialog while a worker feeds the callback; returns the bar position after each step.
std::vector<int> Positions(const std::vector<Step>& steps) {
    // Declared before the dialog, so it outlives the worker that fills it through a reference.
    std::vector<int> positions;
    DrivenDlg dialog([&](DrivenDlg& d) {
        Tovrin_CallBack callBack(&d);
        for (const Step& s : steps) {
            if (s.kind == Step::Start) callBack.OnDownloadStart("temp\\a.7z", s.a, s.b);
            if (s.kind == Step::Progress) callBack.OnDownloadProgress("temp\\a.7z", s.a, 5120);
            if (s.kind == Step::Done) callBack.OnDownloadDone("temp\\a.7z");
            positions.push_back(d.Position());
        }
        // Expected after every list of steps, even the resumed one, which has no Done step.
        EXPECT_EQ(1, callBack.CheckDownload("temp\\a.7z"));
        // Ends the modal loop; without it DoModal would not return.
        SendMessageA(d.Handle(), WM_CLOSE, 0, 0);
    });
    dialog.DoModal();
    // DoModal can return while the worker is still finishing, so the positions are read only after
    // the join.
    dialog.Join();
    return positions;
}

TEST(TovrinDialog, BarFollowsTheCallbackCounts) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> positions;
    };
    // The ull suffix keeps the product in 64 bits: 6 * gib is 6442450944, more than 32 bits hold.
    const std::uint64_t gib = 1024ull * 1024 * 1024;
    // Percentages are cut down, not rounded: 15360 of 15460 is 99.35 and shows 99, so only Done
    // brings the bar to 100. In the resumed case Start leaves the bar at 0, and the received count
    // already includes the resumed bytes: 15360 of 20480 is 75.
    const Case cases[] = {
        {"three full blocks and a partial one",
         {{Step::Start, 15460, 0}, {Step::Progress, 5120, 0}, {Step::Progress, 10240, 0},
          {Step::Progress, 15360, 0}, {Step::Done, 0, 0}},
         {0, 33, 66, 99, 100}},
        {"shorter than a block jumps to 100", {{Step::Start, 100, 0}, {Step::Done, 0, 0}},
         {0, 100}},
        {"empty archive", {{Step::Start, 0, 0}, {Step::Done, 0, 0}}, {0, 100}},
        {"resumed bytes count", {{Step::Start, 20480, 10240}, {Step::Progress, 15360, 0}},
         {0, 75}},
        {"archive beyond 4 GiB", {{Step::Start, 6 * gib, 0}, {Step::Progress, 3 * gib, 0},
                                  {Step::Progress, 6 * gib - 5120, 0}, {Step::Done, 0, 0}},
         {0, 50, 99, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.positions, Positions(c.steps));
    }
}

TEST(TovrinDialog, CreatedFromItsTemplate) {
    HWND seen = nullptr;
    std::string caption;
    LONG style = 0, exStyle = 0, barStyle = 0;
    // In dialog units, with right and bottom holding width and height. MapDialogRect scales each
    // member on its own, so sizes convert as well as positions do.
    RECT bar = {}, expected = {13, 9, 225, 17};  // origin and size
    LONG barExStyle = 0;
    char barClass[64] = {};
    int low = -1, high = -1;
    // Everything is read here while the window exists; the checks wait until DoModal has returned
    // and the window is gone.
    DrivenDlg dialog([&](DrivenDlg& d) {
        seen = d.Handle();
        char text[128] = {};
        GetWindowTextA(seen, text, sizeof(text));
        caption = text;
        style = GetWindowLongA(seen, GWL_STYLE);
        exStyle = GetWindowLongA(seen, GWL_EXSTYLE);
        HWND progress = GetDlgItem(seen, IDC_PROGRESS);
        barStyle = GetWindowLongA(progress, GWL_STYLE);
        barExStyle = GetWindowLongA(progress, GWL_EXSTYLE);
        GetClassNameA(progress, barClass, sizeof(barClass));
        GetWindowRect(progress, &bar);
        // GetWindowRect gives screen coordinates; the rectangle is moved as two points into the
        // dialog's client area, where the template places the bar.
        MapWindowPoints(nullptr, seen, reinterpret_cast<POINT*>(&bar), 2);
        MapDialogRect(seen, &expected);
        PBRANGE range = {};
        SendMessageA(progress, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        low = range.iLow;
        high = range.iHigh;
        SendMessageA(seen, WM_CLOSE, 0, 0);
    });
    dialog.DoModal();
    dialog.Join();
    ASSERT_NE(nullptr, seen);
    // GetWindowTextA returns text in the process's ANSI code page, so this holds only if the
    // literal is compiled in the same one.
    EXPECT_EQ("程序正在更新，请稍候", caption);
    // WS_CAPTION is made of two bits, so the masked value is compared whole instead of tested for
    // non-zero.
    EXPECT_EQ(static_cast<LONG>(WS_POPUP | WS_CAPTION | WS_VISIBLE),
              style & (WS_POPUP | WS_CAPTION | WS_VISIBLE));
    EXPECT_EQ(0, style & WS_SYSMENU);
    // The template does not store this extended style; the system adds it because of
    // DS_MODALFRAME.
    EXPECT_TRUE(exStyle & WS_EX_DLGMODALFRAME);
    EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
    EXPECT_STREQ("msctls_progress32", barClass);
    EXPECT_TRUE(barStyle & PBS_SMOOTH);
    (void)barExStyle;
    EXPECT_EQ(expected.left, bar.left);
    EXPECT_EQ(expected.top, bar.top);
    EXPECT_EQ(expected.right, bar.right - bar.left);
    EXPECT_EQ(expected.bottom, bar.bottom - bar.top);
    EXPECT_EQ(0, low);
    EXPECT_EQ(100, high);
}

// The template as stored: the window manager rewrites some styles of the created windows (a
// bordered progress bar gets an edge instead), so the border is checked here.
TEST(TovrinDialog, TemplateResource) {
    // A null module means the test's own executable, so the dialog resource must be linked into
    // it.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_TOVRIN1_DIALOG),
                                reinterpret_cast<LPCSTR>(RT_DIALOG));
    ASSERT_NE(nullptr, found);
    const auto* p = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
    // Each reader moves the offset past what it took, so the calls below must follow the order of
    // the stored fields. The bytes are copied because a DWORD need not be aligned for a direct
    // read.
    auto word = [&](std::size_t& at) {
        WORD w;
        std::memcpy(&w, p + at, 2);
        at += 2;
        return w;
    };
    auto dword = [&](std::size_t& at) {
        DWORD d;
        std::memcpy(&d, p + at, 4);
        at += 4;
        return d;
    };
    // Reads up to the terminating zero and consumes it too.
    auto text = [&](std::size_t& at) {
        std::wstring t;
        for (WORD w = word(at); w != 0; w = word(at)) t += static_cast<wchar_t>(w);
        return t;
    };
    std::size_t at = 0;
    // Version 1 and signature 0xFFFF mark an extended template. The offsets below fit only that
    // layout, so the test stops here otherwise.
    ASSERT_EQ(1, word(at));
    ASSERT_EQ(0xFFFF, word(at));
    dword(at);  // help id
    const DWORD exStyle = dword(at);
    const DWORD style = dword(at);
    EXPECT_EQ(1, word(at));
    // Braces evaluate their items from left to right, which keeps the reads in stored order: x, y,
    // width, height.
    const short box[4] = {static_cast<short>(word(at)), static_cast<short>(word(at)),
                          static_cast<short>(word(at)), static_cast<short>(word(at))};
    EXPECT_EQ(250, box[2]);
    EXPECT_EQ(39, box[3]);
    EXPECT_EQ(0, word(at));  // no menu
    EXPECT_EQ(0, word(at));  // the dialog class
    EXPECT_EQ(L"\u7a0b\u5e8f\u6b63\u5728\u66f4\u65b0\uff0c\u8bf7\u7a0d\u5019", text(at));
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT),
              style);
    EXPECT_EQ(static_cast<DWORD>(WS_EX_APPWINDOW), exStyle);
    // The point size and the rest of the font data are stored only because the style has
    // DS_SETFONT.
    EXPECT_EQ(8, word(at));
    word(at);  // weight
    word(at);  // italic, charset
    EXPECT_EQ(L"MS Shell Dlg", text(at));
    // Each control starts on a 4-byte boundary: an offset of 84 stays 84, while 86 would become
    // 88.
    at = (at + 3) & ~static_cast<std::size_t>(3);
    dword(at);  // help id
    EXPECT_EQ(0u, dword(at));
    EXPECT_EQ(static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_BORDER | PBS_SMOOTH), dword(at));
    const short item[4] = {static_cast<short>(word(at)), static_cast<short>(word(at)),
                           static_cast<short>(word(at)), static_cast<short>(word(at))};
    EXPECT_EQ(13, item[0]);
    EXPECT_EQ(9, item[1]);
    EXPECT_EQ(225, item[2]);
    EXPECT_EQ(17, item[3]);
    EXPECT_EQ(static_cast<DWORD>(IDC_PROGRESS), dword(at));
    // Class names are case-insensitive; the resource compiler stores this one in capitals.
    EXPECT_EQ(0, lstrcmpiW(L"msctls_progress32", text(at).c_str()));
}

// The keys must be posted, not sent: the modal loop turns Enter into IDOK and Esc into IDCANCEL as
// it takes messages from the queue, and a sent message would bypass that.
TEST(TovrinDialog, EnterAndEscEndTheDialogWhileTheWorkGoesOn) {
    for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        // Manual reset and not signalled at first, so the worker stays blocked until SetEvent or
        // its 10 second limit.
        HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        DrivenDlg dialog([&](DrivenDlg& d) {
            PostMessageA(d.Handle(), WM_KEYDOWN, key, 0);
            // The worker is still busy when the dialog ends.
            WaitForSingleObject(release, 10000);
        });
        const INT_PTR result = dialog.DoModal();
        // Set before the join, or the join would last until the worker's wait times out. The
        // handle is closed last because the worker waits on it.
        SetEvent(release);
        dialog.Join();
        EXPECT_EQ(key == VK_RETURN ? IDOK : IDCANCEL, result);
        CloseHandle(release);
    }
}

}  // namespace
