// Times reading a VERSION_PATCH reply and planning from it: reply_bench <digests> <pairs> [rounds]
// The chain has <pairs> ascending pairs, so the plan has one job per pair and a final one; the
// digest list names those archives first, then further files. Prints
// "<digests> <pairs> <packet bytes> <best milliseconds> <jobs>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "loader/core/patch_plan.h"
#include "loader/link/packet.h"

namespace {

std::string Version(int i) { return "1.0." + std::to_string(i / 1000) + "." + std::to_string(i % 1000); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: reply_bench <digests> <pairs> [rounds]\n");
        return 2;
    }
    const int digests = std::atoi(argv[1]);
    const int pairs = std::atoi(argv[2]);
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;

    Binary_Stream packet(MAX_PACKET_LENGTH);
    BeginPacket(packet, PKT_VERSION);
    packet.WriteString(Version(pairs + 1)).WriteString(Version(0)).WriteInt32(21);
    packet.WriteString("patch.example").WriteString("user").WriteString("password").WriteString("");
    packet.WriteInt32(0);
    packet.WriteInt32(pairs);
    for (int i = 1; i <= pairs; ++i) packet.WriteString(Version(i)).WriteString(i % 2 ? "Ftp" : "Http");
    packet.WriteInt32(1).WriteString("Server").WriteString("10.0.0.1").WriteString("");
    packet.WriteInt32(digests);
    const unsigned char md5[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int i = 0; i < digests; ++i) {
        packet.WriteString(Version(i) + "TO" + Version(i + 1) + ".zip");
        packet.WriteBytes(md5, 16);
    }
    FinishPacket(packet, PKT_VERSION);
    const int32_t length = packet.WritePos();
    // As the link hands a packet over: capacity and write position equal to its length.
    Binary_Stream received(length);
    std::memcpy(received.Data(), packet.Data(), static_cast<size_t>(length));
    received.SetWritePos(length);

    double best = 1e30;
    size_t jobs = 0;
    for (int r = 0; r < rounds; ++r) {
        received.SetReadPos(PACKET_HEADER_SIZE);
        CLoaderSettings settings;
        settings.m_strFileVersion = Version(0);
        const auto t0 = std::chrono::steady_clock::now();
        StorePatchReplyHead(ReadPatchReplyHead(received), settings);
        const PatchReplyLists lists = ReadPatchReplyLists(received);
        CopyDigests(lists.digests, settings.m_fileDigests);
        PlanPatchesWithFolder({}, lists.digests, lists.directPatches, lists.chain, settings);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms < best) best = ms;
        jobs = settings.m_patchJobs.size();
        if (lists.digests.size() != static_cast<size_t>(digests)) {
            std::fprintf(stderr, "read %u digests of %d\n", unsigned(lists.digests.size()), digests);
            return 1;
        }
    }
    std::printf("%d %d %d %.2f %u\n", digests, pairs, length, best, unsigned(jobs));
    return 0;
}
