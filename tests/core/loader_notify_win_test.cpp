/*
 * Covers a notify record from allocation to release. AllocLoaderNotify fills the record,
 * PostLoaderNotify sends it as a message's wParam, and FreeLoaderNotify must then run once on
 * whichever side ends up owning it: the receiver after a successful post, the posting call itself
 * after a failed one. The post tests use message-only windows, so nothing appears on screen.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "loader/core/loader_notify_win.h"

namespace {

// The text field holds 200 bytes including its terminator: 199 characters fit whole, while 200 or
// 500 are cut to 199 without the allocation failing.
TEST(LoaderNotify, TextIsCutTo199BytesAndStaysTerminated) {
    const struct {
        size_t length;
        size_t kept;
    } cases[] = {{0, 0}, {1, 1}, {199, 199}, {200, 199}, {500, 199}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        LoaderNotify* r = AllocLoaderNotify(20, -1, text.c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->code, 20);
        EXPECT_EQ(r->value, -1);
        EXPECT_EQ(std::strlen(r->text), c.kept);
        EXPECT_EQ(r->text[199], '\0');
        FreeLoaderNotify(r);
    }
    // A null text is accepted and read as an empty one.
    LoaderNotify* empty = AllocLoaderNotify(1, 0, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text[0], '\0');
    FreeLoaderNotify(empty);
}

TEST(LoaderNotify, MessagesAreUserPlusOneToEight) {
    const UINT expected[] = {WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4,
                             WM_USER + 5, WM_USER + 6, WM_USER + 7, WM_USER + 8};
    const uint32_t actual[] = {WM_LOADER_NOTIFY,     WM_LOADER_NETERROR,       WM_LOADER_PACKET,
                               WM_LOADER_VERSION,    WM_LOADER_CONNECTING,     WM_LOADER_CONNECT_FAILED,
                               WM_LOADER_CONNECTED,  WM_LOADER_STATUS};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(actual[i], expected[i]);
}

// A record posted from another thread reaches the window's thread whole, with wParam its address
// and lParam 0; the receiver releases it.
TEST(LoaderNotify, PostedRecordBelongsToTheReceiver) {
    // The message queue belongs to the thread that creates the window, so the polling below has to
    // stay on this thread.
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    LoaderNotify* sent = nullptr;
    std::thread sender([&] {
        sent = AllocLoaderNotify(1, 10061, u8"连接失败");
        EXPECT_TRUE(PostLoaderNotify(window, WM_LOADER_CONNECT_FAILED, sent));
    });
    // The join makes the sender's write to sent visible here before it is compared with wParam.
    sender.join();
    MSG msg;
    bool got = false;
    // At most 100 polls with 10 ms sleeps, about one second, so a lost message fails the test
    // instead of hanging it.
    for (int i = 0; i < 100 && !got; ++i) {
        while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_LOADER_CONNECT_FAILED) continue;
            got = true;
            auto* r = reinterpret_cast<LoaderNotify*>(msg.wParam);
            EXPECT_EQ(r, sent);
            EXPECT_EQ(msg.lParam, 0);
            EXPECT_EQ(r->value, 10061);
            EXPECT_STREQ(r->text, u8"连接失败");
            FreeLoaderNotify(r);
        }
        if (!got) Sleep(10);
    }
    EXPECT_TRUE(got);
    DestroyWindow(window);
}

SIZE_T BusyHeapBlocks() {
    PROCESS_HEAP_ENTRY e = {};
    SIZE_T busy = 0;
    // The lock keeps other threads from changing the heap in mid-walk. The zeroed entry makes
    // HeapWalk start at the first block.
    HeapLock(GetProcessHeap());
    while (HeapWalk(GetProcessHeap(), &e))
        if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++busy;
    HeapUnlock(GetProcessHeap());
    return busy;
}

TEST(LoaderNotify, FailedPostReleasesTheRecord) {
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    // Destroying the window first leaves a dead handle, which makes each post fail.
    DestroyWindow(window);
    const SIZE_T before = BusyHeapBlocks();
    // This overload builds the record itself and the caller never sees its address, so only the
    // call can release it on failure.
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(PostLoaderNotify(window, WM_LOADER_STATUS, 1, 0, "t"));
    // Fifty leaked records would add at least 50 busy blocks. Allowing fewer than 50 leaves room
    // for unrelated allocations.
    EXPECT_LT(BusyHeapBlocks(), before + 50) << "records whose post failed were not released";
}

}  // namespace
