/*
 * Decodes the bodies of the version reply from the packet stream and copies accepted results into
 * the launcher's settings. The field helpers report whether a field fitted, and ReadList uses that
 * to drop a partial element and stop. Fields outside lists ignore the report, so a packet cut
 * short leaves them 0 or empty. Fields carry no tags, so the order of the read calls is the wire
 * format and must not change. Reading and storing are separate steps, which lets a caller check a
 * patch reply before any setting changes.
 */
#include "loader/core/version_reply.h"

#include "loader/core/outside_text.h"
#include "loader/core/version.h"

namespace {

// The fitting test is made before each read: after a failed read the read position is at the end,
// which a read that ends exactly there also leaves, so the position alone cannot tell them apart.
int64_t Left(const Binary_Stream& stream) {
    return int64_t(stream.Capacity()) - stream.ReadPos();
}

bool ReadInt(Binary_Stream& stream, int32_t& value) {
    const bool fits = Left(stream) >= 4;
    stream.ReadInt32(value);
    return fits;
}

// Peeks at the little-endian length prefix without moving the read position, because ReadString
// reads the prefix itself. With 10 bytes left, a length of 6 fits exactly and 7 does not; a
// negative length never fits.
bool ReadText(Binary_Stream& stream, std::string& text) {
    text.clear();
    const int64_t left = Left(stream);
    bool fits = left >= 4;
    if (fits) {
        const unsigned char* p = stream.Data() + stream.ReadPos();
        const int32_t n = static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) |
                                               (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
        fits = n >= 0 && int64_t(n) <= left - 4;
    }
    // Called even when the text does not fit, so that the stream registers the failed read and
    // later fields come out 0 or empty as well.
    stream.ReadString(text);
    return fits;
}

bool ReadDigest(Binary_Stream& stream, Md5Digest& md5) {
    const bool fits = Left(stream) >= int64_t(md5.size());
    stream.ReadBytes(md5.data(), static_cast<int32_t>(md5.size()));
    return fits;
}

// Reads the count and then elements with readOne until the count is reached or an element does
// not fit whole.
template <typename ReadOne>
Binary_Stream& ReadList(Binary_Stream& stream, ReadOne readOne) {
    int32_t count = 0;
    stream.ReadInt32(count);
    // The count comes from the packet and is used only as an upper bound, with no memory reserved
    // from it. A huge count therefore ends at the first element that does not fit, and a count
    // that could not be read stays 0.
    for (int32_t i = 0; i < count; ++i) {
        if (!readOne()) break;
    }
    return stream;
}

}  // namespace

Binary_Stream& ReadServerList(Binary_Stream& stream, ServerList& servers) {
    return ReadList(stream, [&] {
        ServerEntry entry;
        // && evaluates left to right, which gives the wire order, and skips the remaining fields
        // once one does not fit.
        const bool whole = ReadText(stream, entry.name) && ReadText(stream, entry.address) &&
                           ReadText(stream, entry.extra);
        if (whole) servers.push_back(std::move(entry));
        return whole;
    });
}

Binary_Stream& ReadDirectPatches(Binary_Stream& stream, DirectPatchMap& directPatches) {
    return ReadList(stream, [&] {
        std::string version, mode;
        const bool whole = ReadText(stream, version) && ReadText(stream, mode);
        if (whole) directPatches[version] = std::move(mode);
        return whole;
    });
}

Binary_Stream& ReadPatchChain(Binary_Stream& stream, PatchChain& chain) {
    return ReadList(stream, [&] {
        std::string version, mode;
        const bool whole = ReadText(stream, version) && ReadText(stream, mode);
        if (whole) chain.emplace_back(std::move(version), std::move(mode));
        return whole;
    });
}

Binary_Stream& ReadDigestList(Binary_Stream& stream, DigestMap& digests) {
    return ReadList(stream, [&] {
        std::string name;
        Md5Digest md5{};
        const bool whole = ReadText(stream, name) && ReadDigest(stream, md5);
        if (whole) {
            // Finds or creates the entry; setting both members makes a repeated name replace the
            // earlier digest completely.
            CZFileNameAndMD5& entry = digests[name];
            entry.m_strFileName = name;
            entry.m_md5 = md5;
        }
        return whole;
    });
}

UpToDateReply ReadUpToDateReply(Binary_Stream& stream) {
    UpToDateReply reply;
    ReadServerList(stream, reply.servers);
    return reply;
}

void StoreUpToDate(const UpToDateReply& reply, CLoaderSettings& settings) {
    settings.m_servers = reply.servers;
    // This reply carries no version of its own, so m_strFileVersion has to be set before this
    // call.
    settings.m_strLatestVersion = settings.m_strFileVersion;
}

SelfUpdateReply ReadSelfUpdateReply(Binary_Stream& stream) {
    SelfUpdateReply reply;
    ReadText(stream, reply.version);
    ReadText(stream, reply.archive);
    // On the wire the port stands between archive and server, while BuildTovrinCommandLine puts it
    // last.
    ReadInt(stream, reply.port);
    ReadText(stream, reply.server);
    ReadText(stream, reply.user);
    ReadText(stream, reply.password);
    return reply;
}

std::string BuildTovrinCommandLine(const SelfUpdateReply& reply) {
    return reply.version + ":" + reply.archive + ":" + reply.server + ":" + reply.user + ":" +
           reply.password + ":" + std::to_string(reply.port);
}

// The flag passed to IsCommandLineField is true for the fields that may not be empty. The port
// needs no test, as a formatted integer cannot contain a colon.
bool SelfUpdateReplyUsable(const SelfUpdateReply& reply) {
    return IsVersionText(reply.version) && IsSafeFileName(reply.archive) &&
           IsCommandLineField(reply.archive, true) && IsCommandLineField(reply.server, true) &&
           IsCommandLineField(reply.user, false) && IsCommandLineField(reply.password, false);
}

PatchReplyHead ReadPatchReplyHead(Binary_Stream& stream) {
    PatchReplyHead head;
    ReadText(stream, head.latestVersion);
    ReadText(stream, head.minVersion);
    ReadInt(stream, head.port);
    ReadText(stream, head.server);
    ReadText(stream, head.user);
    ReadText(stream, head.password);
    ReadText(stream, head.extra);
    return head;
}

void StorePatchReplyHead(const PatchReplyHead& head, CLoaderSettings& settings) {
    settings.m_strLatestVersion = head.latestVersion;
    settings.m_strMinVersion = head.minVersion;
    settings.m_nPatchPort = head.port;
    settings.m_strPatchServer = head.server;
    settings.m_strPatchUser = head.user;
    settings.m_strPatchPassword = head.password;
    settings.m_strPatchExtra = head.extra;
}

// The lists follow one another with only their counts between them. If one is cut short, the lists
// after it stay empty.
PatchReplyLists ReadPatchReplyLists(Binary_Stream& stream) {
    PatchReplyLists lists;
    ReadDirectPatches(stream, lists.directPatches);
    ReadPatchChain(stream, lists.chain);
    ReadServerList(stream, lists.servers);
    ReadDigestList(stream, lists.digests);
    return lists;
}

PatchVersionCheck CheckPatchVersions(const std::string& current, const std::string& minimum,
                                     const std::string& latest) {
    const VersionNumber cur = ParseVersion(current);
    if (VersionLess(cur, ParseVersion(minimum))) return PatchVersionCheck::OlderThanMinimum;
    if (VersionLess(ParseVersion(latest), cur)) return PatchVersionCheck::NewerThanLatest;
    return PatchVersionCheck::Accepted;
}
