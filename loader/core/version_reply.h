#pragma once
// The bodies of the server's version reply (PKT_VERSION) and the lists they carry.
//
// Every read follows Binary_Stream's rule: a field that does not fit in the rest of the packet
// reads as 0 or empty and so does every field after it. A list reader adds only the elements it
// has read whole and stops at the first one that does not fit, whatever its count says.
//
// The controller handles a reply of each subtype in this order, with its own window effects between:
//   VERSION_UP_TO_DATE:  ReadUpToDateReply; StoreUpToDate; FillServerList; ShowVersions; Refresh.
//   VERSION_SELF_UPDATE: ReadSelfUpdateReply; SelfUpdateReplyUsable (else the refusal's message
//                        and quit); BuildTovrinCommandLine; the message box; start tovrin.exe
//                        with that command line; quit; Refresh.
//   VERSION_PATCH:       ReadPatchReplyHead; ReadPatchReplyLists; PatchReplyUsable (patch_plan.h;
//                        else the refusal's message and quit, nothing stored);
//                        StorePatchReplyHead; ShowVersions; CopyDigests; CheckPatchVersions (on the settings' versions); m_servers :=
//                        the list; FillServerList; then a refusal's message and quit, or
//                        PlanPatches and Refresh.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "loader/core/loader_settings.h"
#include "loader/core/server_entry.h"
#include "loader/link/binary_stream.h"

// One entry of the reply's digest list: a file name as the server sends it and its MD5.
class CZFileNameAndMD5 {
public:
    CZFileNameAndMD5() : m_md5{} {}
    CZFileNameAndMD5(std::string fileName, const Md5Digest& md5)
        : m_strFileName(std::move(fileName)), m_md5(md5) {}
    virtual ~CZFileNameAndMD5() = default;
    CZFileNameAndMD5(const CZFileNameAndMD5&) = default;
    CZFileNameAndMD5& operator=(const CZFileNameAndMD5&) = default;

    std::string m_strFileName;
    Md5Digest m_md5;
};

// The containers of one reply, and what a repeated key does in each.
using ServerList = std::vector<ServerEntry>;                      // all entries stay, wire order
using DirectPatchMap = std::map<std::string, std::string>;        // version -> mode, later wins
using PatchChain = std::vector<std::pair<std::string, std::string>>;  // (version, mode), all stay
using DigestMap = std::map<std::string, CZFileNameAndMD5>;        // file name -> entry, later wins

// Each reads one count and that many elements at the read position, adds them to the container
// and returns the stream. A count of 0 or less is an empty list.
Binary_Stream& ReadServerList(Binary_Stream& stream, ServerList& servers);
Binary_Stream& ReadDirectPatches(Binary_Stream& stream, DirectPatchMap& directPatches);
Binary_Stream& ReadPatchChain(Binary_Stream& stream, PatchChain& chain);
Binary_Stream& ReadDigestList(Binary_Stream& stream, DigestMap& digests);

// VERSION_UP_TO_DATE: the server list.
struct UpToDateReply {
    ServerList servers;
};
UpToDateReply ReadUpToDateReply(Binary_Stream& stream);
// m_servers := the list; the client counts as current (m_strLatestVersion := m_strFileVersion).
void StoreUpToDate(const UpToDateReply& reply, CLoaderSettings& settings);

// VERSION_SELF_UPDATE: where the new launcher comes from.
struct SelfUpdateReply {
    std::string version;
    std::string archive;
    int32_t port = 0;
    std::string server;
    std::string user;
    std::string password;
};
SelfUpdateReply ReadSelfUpdateReply(Binary_Stream& stream);
// The whole command line of tovrin.exe: version:archive:server:user:password:port, the port in
// signed decimal, the fields as they came.
std::string BuildTovrinCommandLine(const SelfUpdateReply& reply);
// Whether the updater may be started with this reply: the version is a version, the archive a
// safe file name, and no field can shift into the next one on the command line (the server and
// the archive are required; user and password may be empty). A reply that is not usable is
// refused as a whole.
bool SelfUpdateReplyUsable(const SelfUpdateReply& reply);

// VERSION_PATCH, first part: the versions and the patch server's fields.
struct PatchReplyHead {
    std::string latestVersion;
    std::string minVersion;
    int32_t port = 0;
    std::string server;
    std::string user;
    std::string password;
    std::string extra;
};
PatchReplyHead ReadPatchReplyHead(Binary_Stream& stream);
// Into m_strLatestVersion, m_strMinVersion, m_nPatchPort, m_strPatchServer, m_strPatchUser,
// m_strPatchPassword and m_strPatchExtra.
void StorePatchReplyHead(const PatchReplyHead& head, CLoaderSettings& settings);

// VERSION_PATCH, second part: the four lists, in wire order.
struct PatchReplyLists {
    DirectPatchMap directPatches;
    PatchChain chain;
    ServerList servers;
    DigestMap digests;
};
PatchReplyLists ReadPatchReplyLists(Binary_Stream& stream);

// The two refusals of a patch reply, decided on the parsed versions: a client older than the
// minimum is told to reinstall; one newer than the latest version is refused as well. Equal to
// either passes.
enum class PatchVersionCheck { Accepted, OlderThanMinimum, NewerThanLatest };
PatchVersionCheck CheckPatchVersions(const std::string& current, const std::string& minimum,
                                     const std::string& latest);
