#pragma once
// The link thread's first two phases, resolving the server's address and connecting with login,
// with their status records and the one growing wait counter. The socket, the name resolution,
// the posting and the wait come in through LinkPhaseOps.

#include <cstdint>
#include <string>

// The PacketSendFont texts (UTF-8) that the status records are made of.
struct LinkStatusTexts {
    std::string beginParseDomain;
    std::string parseDomainSucess;
    std::string parseDomainFail;
    std::string parseAfterSecond;
    std::string beginConnectServer;
    std::string connectServerFail;
    std::string reconnectAfterSecond;
    std::string connectServerSucess;
};

class LinkPhaseOps {
public:
    virtual ~LinkPhaseOps() = default;
    // The link's stop flag.
    virtual bool Stopped() = 0;
    // One status record for the application's main window.
    virtual void PostStatus(uint32_t message, int32_t code, int32_t value,
                            const std::string& text) = 0;
    // IPv4 name resolution: the first address in dotted form.
    virtual bool ResolveHost(const std::string& host, std::string& address) = 0;
    // Connects to the address found in phase 1 and sends the login; 0 or the socket error.
    virtual int ConnectAndLogin() = 0;
    // Waits `ms` milliseconds; returns at once when the link is stopped.
    virtual void Wait(uint32_t ms) = 0;
};

// Whether the configured server text is a host name to resolve (it begins with an ASCII letter).
bool IsHostName(const std::string& configured);

// The texts of the status records.
std::string ResolvingText(const LinkStatusTexts& t, const std::string& configured);
std::string ResolvedText(const LinkStatusTexts& t);
std::string ResolveFailedText(const LinkStatusTexts& t, int32_t waitSeconds);
std::string ConnectingText(const LinkStatusTexts& t);
std::string ConnectFailedText(const LinkStatusTexts& t, int32_t waitSeconds);
std::string ConnectedText(const LinkStatusTexts& t);

// Phases 1 and 2: true once logged in (the message loop follows), false when the link was
// stopped. `address` receives the address to connect to before the first connect attempt.
// Retries for ever otherwise.
bool RunConnectPhases(LinkPhaseOps& ops, const LinkStatusTexts& texts,
                      const std::string& configured, std::string& address);
