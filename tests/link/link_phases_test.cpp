/*
 * Runs the link's resolve and connect phases against scripted operations, with no network and no
 * real waiting. RunConnectPhases asks the operations for each resolve, connect and wait, and
 * reports its progress through PostStatus; the fakes hand out prepared results and record every
 * call. The tests then compare the posts, the waits and the returned address. The later tests
 * raise the stop flag at different moments and require that the phases return false and post
 * nothing more.
 */
#include "loader/link/link_phases.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "loader/core/loader_notify.h"

namespace {

struct Post {
    uint32_t message;
    int32_t code;
    int32_t value;
    std::string text;
    // The stop flag as it stood when the post was made; true means a post came too late.
    bool afterStop;
};

// Scripted resolves and connects; records every post and wait. Stops the link after
// `stopAfterWaits` waits when that is set.
class FakeOps : public LinkPhaseOps {
public:
    std::deque<bool> resolves;  // results of successive resolves (false once used up)
    std::deque<int> connects;   // results of successive connects (10061 once used up)
    std::vector<Post> posts;
    std::vector<uint32_t> waits;
    std::vector<std::string> resolved;  // names asked for
    int connectCount = 0;
    // Negative means that waiting never raises the stop flag.
    int stopAfterWaits = -1;
    bool stopped = false;

    bool Stopped() override { return stopped; }
    void PostStatus(uint32_t m, int32_t c, int32_t v, const std::string& t) override {
        // Stores the current flag with the post, so a test can check the order of stop and post
        // afterwards.
        posts.push_back({m, c, v, t, stopped});
    }
    bool ResolveHost(const std::string& host, std::string& address) override {
        resolved.push_back(host);
        bool ok = false;
        if (!resolves.empty()) {
            ok = resolves.front();
            resolves.pop_front();
        }
        // The address is written only on success; after a failure the caller's string is as it
        // was.
        if (ok) address = "10.9.8.7";
        return ok;
    }
    int ConnectAndLogin() override {
        ++connectCount;
        // Zero means connected and logged in, anything else is the error. 10061 is the Winsock
        // code for a refused connection, so an unscripted connect fails.
        if (connects.empty()) return 10061;
        const int r = connects.front();
        connects.pop_front();
        return r;
    }
    void Wait(uint32_t ms) override {
        waits.push_back(ms);
        // The flag rises inside the wait, so the phases have to look at it again when the wait
        // returns. The wait that triggers the stop is itself recorded.
        if (stopAfterWaits >= 0 && static_cast<int>(waits.size()) >= stopAfterWaits) stopped = true;
    }
};

// Each text is short and different, so a posted line shows which parts were joined:
// "PDF,30s-later!" is the failure text, the seconds, the unit text and the closing mark.
LinkStatusTexts Texts() {
    LinkStatusTexts t;
    t.beginParseDomain = "BPD:";
    t.parseDomainSucess = "PDS";
    t.parseDomainFail = "PDF";
    t.parseAfterSecond = "s-later";
    t.beginConnectServer = "BCS";
    t.connectServerFail = "CSF";
    t.reconnectAfterSecond = "s-again";
    t.connectServerSucess = "CSS";
    return t;
}

TEST(LinkPhases, DottedAddressIsTakenAsItStandsAndConnects) {
    FakeOps ops;
    ops.connects = {0};
    std::string address;
    ASSERT_TRUE(RunConnectPhases(ops, Texts(), "10.0.0.5", address));
    EXPECT_EQ(address, "10.0.0.5");
    // A dotted address still gets both resolving posts, though no lookup is made.
    EXPECT_TRUE(ops.resolved.empty());
    ASSERT_EQ(ops.posts.size(), 4u);
    EXPECT_EQ(ops.posts[0].message, WM_LOADER_STATUS);
    EXPECT_EQ(ops.posts[0].code, 1);
    EXPECT_EQ(ops.posts[0].text, "BPD:10.0.0.5!");
    EXPECT_EQ(ops.posts[1].message, WM_LOADER_STATUS);
    EXPECT_EQ(ops.posts[1].code, 2);
    EXPECT_EQ(ops.posts[1].text, "PDS!");
    EXPECT_EQ(ops.posts[2].message, WM_LOADER_CONNECTING);
    EXPECT_EQ(ops.posts[2].code, 1);
    EXPECT_EQ(ops.posts[2].text, "BCS!");
    EXPECT_EQ(ops.posts[3].message, WM_LOADER_CONNECTED);
    EXPECT_EQ(ops.posts[3].code, 1);
    EXPECT_EQ(ops.posts[3].text, "CSS!");
    EXPECT_TRUE(ops.waits.empty());
}

TEST(LinkPhases, OnlyTextsBeginningWithAnAsciiLetterAreResolved) {
    struct Case {
        const char* configured;
        bool resolve;
    };
    // The accented case begins with byte 0xC3, which is negative where char is signed; it must not
    // pass as a letter.
    const Case cases[] = {{"10.0.0.5", false}, {"1host.example", false}, {"", false},
                          {"-x", false},       {"\xc3\xa9x", false},      {"host", true},
                          {"Zed.example", true}, {"a", true}};
    for (const auto& c : cases) {
        FakeOps ops;
        // A result is ready in every case, so a needless lookup would succeed and show up in the
        // count of resolved names.
        ops.resolves = {true};
        ops.connects = {0};
        std::string address;
        ASSERT_TRUE(RunConnectPhases(ops, Texts(), c.configured, address)) << c.configured;
        EXPECT_EQ(ops.resolved.size(), c.resolve ? 1u : 0u) << c.configured;
        EXPECT_EQ(address, c.resolve ? std::string("10.9.8.7") : std::string(c.configured));
    }
}

TEST(LinkPhases, NameThatNeverResolvesWaitsLongerEachTimeUpTo600) {
    FakeOps ops;
    // 20 waits reach the limit and 3 more show that it holds.
    ops.stopAfterWaits = 23;
    std::string address;
    EXPECT_FALSE(RunConnectPhases(ops, Texts(), "nowhere.invalid", address));
    ASSERT_EQ(ops.waits.size(), 23u);
    for (size_t i = 0; i < ops.waits.size(); ++i) {
        // The first wait is 30 s, the twentieth 30 * 20 = 600 s, and from then on it stays there.
        const uint32_t w = i < 20 ? 30u * (i + 1) : 600u;
        EXPECT_EQ(ops.waits[i], w * 1000u) << i;
    }
    // Each attempt: resolving begins, then the failure with the wait that follows it.
    ASSERT_EQ(ops.posts.size(), 2u * 23u);
    for (size_t i = 0; i < 23; ++i) {
        EXPECT_EQ(ops.posts[2 * i].text, "BPD:nowhere.invalid!");
        EXPECT_EQ(ops.posts[2 * i + 1].message, WM_LOADER_STATUS);
        EXPECT_EQ(ops.posts[2 * i + 1].code, 3);
        const int w = i < 20 ? 30 * int(i + 1) : 600;
        EXPECT_EQ(ops.posts[2 * i + 1].text, "PDF," + std::to_string(w) + "s-later!");
    }
    // Without an address no connect may be tried.
    EXPECT_EQ(ops.connectCount, 0);
}

TEST(LinkPhases, ConnectFailuresGoOnCountingFromTheResolveFailures) {
    FakeOps ops;
    ops.resolves = {false, false, true};
    ops.connects = {10061, 10060, 0};
    std::string address;
    ASSERT_TRUE(RunConnectPhases(ops, Texts(), "host", address));
    // One counter serves both phases: two failed resolves wait 30 and 60 s, so the first failed
    // connect is the third failure and waits 90 s, the next 120 s.
    EXPECT_EQ(ops.waits, (std::vector<uint32_t>{30000, 60000, 90000, 120000}));
    std::vector<Post> failed;
    for (const auto& p : ops.posts)
        if (p.message == WM_LOADER_CONNECT_FAILED) failed.push_back(p);
    ASSERT_EQ(failed.size(), 2u);
    // The value carries the connect's error code, while the text carries the wait that follows.
    EXPECT_EQ(failed[0].value, 10061);
    EXPECT_EQ(failed[0].text, "CSF,90s-again!");
    EXPECT_EQ(failed[1].value, 10060);
    EXPECT_EQ(failed[1].text, "CSF,120s-again!");
    EXPECT_EQ(ops.posts.back().message, WM_LOADER_CONNECTED);
    // Every connect attempt is announced.
    int connecting = 0;
    for (const auto& p : ops.posts) connecting += p.message == WM_LOADER_CONNECTING;
    EXPECT_EQ(connecting, 3);
}

// The stop flag, set at any point of the phases, ends them with no post after it.
TEST(LinkPhases, StopFlagEndsEveryPhaseWithoutAnotherPost) {
    enum class StopAt { Start, InResolve, InResolveWait, InConnect, InConnectWait };
    struct Case {
        const char* name;
        const char* configured;
        StopAt at;
        int connects;          // connect attempts made
        uint32_t lastMessage;  // the last post, made before the stop (0: none)
    };
    // Raises the flag after the scripted operation has produced its result, as if the stop had
    // come while the call was running.
    class StoppingOps : public FakeOps {
    public:
        StopAt at = StopAt::Start;
        bool ResolveHost(const std::string& host, std::string& address) override {
            const bool ok = FakeOps::ResolveHost(host, address);
            // The resolve still returns true here, so the phases must check the flag even after a
            // success, or they would post the "resolved" status.
            if (at == StopAt::InResolve) stopped = true;
            return ok;
        }
        int ConnectAndLogin() override {
            const int r = FakeOps::ConnectAndLogin();
            if (at == StopAt::InConnect) stopped = true;
            return r;
        }
    };
    const Case cases[] = {
        {"before the thread starts", "10.0.0.5", StopAt::Start, 0, 0},
        {"during a resolve that then succeeds", "srv.example", StopAt::InResolve, 0,
         WM_LOADER_STATUS},
        {"during the wait after a failed resolve", "srv.example", StopAt::InResolveWait, 0,
         WM_LOADER_STATUS},
        {"during a connect that then succeeds", "10.0.0.5", StopAt::InConnect, 1,
         WM_LOADER_CONNECTING},
        {"during the wait after a failed connect", "10.0.0.5", StopAt::InConnectWait, 1,
         WM_LOADER_CONNECT_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoppingOps ops;
        ops.at = c.at;
        ops.stopped = c.at == StopAt::Start;
        // Only the stop during a resolve needs a successful lookup. In the wait case this single
        // false causes the failure that leads to the wait, and the dotted cases never use it.
        ops.resolves = {c.at == StopAt::InResolve};
        // With no scripted result the connect returns 10061, which is what the case with a wait
        // after a failed connect needs.
        if (c.at == StopAt::InConnect) ops.connects = {0};
        if (c.at == StopAt::InResolveWait || c.at == StopAt::InConnectWait) ops.stopAfterWaits = 1;
        std::string address;
        EXPECT_FALSE(RunConnectPhases(ops, Texts(), c.configured, address));
        EXPECT_EQ(ops.connectCount, c.connects);
        if (c.lastMessage == 0) {
            EXPECT_TRUE(ops.posts.empty());
        } else {
            ASSERT_FALSE(ops.posts.empty());
            EXPECT_EQ(ops.posts.back().message, c.lastMessage);
        }
        // The last message alone would not show a late post of the same kind, so each post is
        // checked.
        for (const Post& p : ops.posts) EXPECT_FALSE(p.afterStop) << p.text;
    }
}

// A stop that comes while any status is being posted (from the UI thread, at any moment): no
// post follows it, whatever the phase.
TEST(LinkPhases, StopDuringAnyPostIsTheLastPost) {
    class StopInPost : public FakeOps {
    public:
        size_t stopAtPost = 0;  // the post, counted from 1, during which the stop comes
        void PostStatus(uint32_t m, int32_t c, int32_t v, const std::string& t) override {
            FakeOps::PostStatus(m, c, v, t);
            // The post is recorded before the flag rises, so it counts as made before the stop,
            // and exactly k posts must remain.
            if (posts.size() == stopAtPost) stopped = true;
        }
    };
    struct Case {
        const char* configured;
        // "host" gives 8: resolving, failed, resolving, resolved, connecting, failed, connecting,
        // connected. The dotted address skips the failed lookup and its repeat, which leaves 6. A
        // failed connect does not start another resolve.
        size_t posts;  // without a stop; the last one is "connected"
    };
    // A name that fails to resolve once, then a connect that fails once; a dotted address.
    for (const Case& c : {Case{"host", 8}, Case{"10.0.0.5", 6}}) {
        // k runs from 1 to 7 for the name and from 1 to 5 for the dotted address.
        for (size_t k = 1; k < c.posts; ++k) {
            SCOPED_TRACE(std::string(c.configured) + ", stop in post " + std::to_string(k));
            StopInPost ops;
            ops.stopAtPost = k;
            ops.resolves = {false, true};
            ops.connects = {10061, 0};
            std::string address;
            EXPECT_FALSE(RunConnectPhases(ops, Texts(), c.configured, address));
            EXPECT_EQ(ops.posts.size(), k);
        }
        // stopAtPost stays 0, which the count never equals after a post, so this run goes through
        // and confirms the totals used above.
        StopInPost whole;
        whole.resolves = {false, true};
        whole.connects = {10061, 0};
        std::string address;
        EXPECT_TRUE(RunConnectPhases(whole, Texts(), c.configured, address));
        EXPECT_EQ(whole.posts.size(), c.posts) << c.configured;
    }
}

}  // namespace
