/*
 * Drives the link from a configured server text to a logged-in connection, reporting progress
 * through LinkPhaseOps. The first loop settles the address, the second connects, and a failure in
 * either posts a status and waits before the next try. The stop flag is asked again after the
 * calls that can take long, so a stopped link returns false without posting a further result.
 */
#include "loader/link/link_phases.h"

#include "loader/core/loader_notify.h"
#include "loader/link/link_timing.h"

bool IsHostName(const std::string& configured) {
    if (configured.empty()) return false;
    const char c = configured[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string ResolvingText(const LinkStatusTexts& t, const std::string& configured) {
    return t.beginParseDomain + configured + "!";
}
std::string ResolvedText(const LinkStatusTexts& t) { return t.parseDomainSucess + "!"; }
std::string ResolveFailedText(const LinkStatusTexts& t, int32_t waitSeconds) {
    return t.parseDomainFail + "," + std::to_string(waitSeconds) + t.parseAfterSecond + "!";
}
std::string ConnectingText(const LinkStatusTexts& t) { return t.beginConnectServer + "!"; }
std::string ConnectFailedText(const LinkStatusTexts& t, int32_t waitSeconds) {
    return t.connectServerFail + "," + std::to_string(waitSeconds) + t.reconnectAfterSecond + "!";
}
std::string ConnectedText(const LinkStatusTexts& t) { return t.connectServerSucess + "!"; }

bool RunConnectPhases(LinkPhaseOps& ops, const LinkStatusTexts& texts,
                      const std::string& configured, std::string& address) {
    // Shared by both loops and never reset: after two failed resolutions (30 s, then 60 s) the
    // first failed connect waits 90 s.
    int32_t wait = 0;
    if (ops.Stopped()) return false;

    for (;;) {
        ops.PostStatus(WM_LOADER_STATUS, 1, 0, ResolvingText(texts, configured));
        if (!IsHostName(configured)) {
            // An address still gets the resolving and resolved records, one after the other, with
            // no lookup between them.
            address = configured;
            break;
        }
        std::string resolved;
        const bool ok = ops.ResolveHost(configured, resolved);
        if (ops.Stopped()) return false;
        if (ok) {
            address = resolved;
            break;
        }
        wait = NextLinkWait(wait);
        ops.PostStatus(WM_LOADER_STATUS, 3, 0, ResolveFailedText(texts, wait));
        ops.Wait(static_cast<uint32_t>(wait) * 1000u);
        if (ops.Stopped()) return false;
    }
    if (ops.Stopped()) return false;
    ops.PostStatus(WM_LOADER_STATUS, 2, 0, ResolvedText(texts));

    for (;;) {
        if (ops.Stopped()) return false;
        ops.PostStatus(WM_LOADER_CONNECTING, 1, 0, ConnectingText(texts));
        const int error = ops.ConnectAndLogin();
        if (ops.Stopped()) return false;
        if (error == 0) {
            ops.PostStatus(WM_LOADER_CONNECTED, 1, 0, ConnectedText(texts));
            return true;
        }
        wait = NextLinkWait(wait);
        ops.PostStatus(WM_LOADER_CONNECT_FAILED, 1, error, ConnectFailedText(texts, wait));
        // A stop during this wait is picked up at the top of the loop.
        ops.Wait(static_cast<uint32_t>(wait) * 1000u);
    }
}
