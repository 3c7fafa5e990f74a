#pragma once
#include <cstdint>
#include <string>

constexpr uint8_t JOB_DOWNLOAD = 1;  // to be downloaded
constexpr uint8_t JOB_PRESENT = 2;   // in the Patch folder with the server's MD5

// One patch archive of the plan, in apply order.
struct PatchJob {
    PatchJob() = default;
    PatchJob(std::string jobName, uint8_t jobState) : name(std::move(jobName)), state(jobState) {}
    std::string name;
    uint8_t state = JOB_DOWNLOAD;
};
