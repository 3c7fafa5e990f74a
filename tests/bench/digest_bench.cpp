// Times IMessageDigest::DigestFile on one file: digest_bench <file> [rounds]
// Prints the best time in seconds and the digest, one line: "<seconds> <md5>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "loader/core/md5.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: digest_bench <file> [rounds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    double best = 1e30;
    unsigned char out[16] = {0};
    CMD5 md5;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        try {
            md5.DigestFile(argv[1], out);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best) best = s;
    }
    std::printf("%.4f ", best);
    for (unsigned char b : out) std::printf("%02x", b);
    std::printf("\n");
    return 0;
}
