#pragma once
// Platform-free pieces of the crash-file upload: which search results count, the order of the
// list, and the upload packets' fixed header.

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t UPLOAD_PAUSE_MS = 30;  // after each data packet

// Whether a file name found by a search for "*<ext>" really ends in <ext> (ASCII case ignored).
// A search also matches through the 8.3 short name, so "x.log1" turns up under "*.log".
bool HasCrashExtension(const std::string& name, const char* ext);

// The upload list: every dump, the logs only when there is a dump, then every .log1 file.
std::vector<std::string> OrderCrashFiles(const std::vector<std::string>& dumps,
                                         const std::vector<std::string>& logs,
                                         const std::vector<std::string>& log1s);

// Stores length, type 4, result 0 and the part word at the start of an upload packet.
void StoreUploadHeader(unsigned char* packet, int32_t length, int32_t part);

// The adapter list that goes with a file name in a begin packet: the leading whole adapter
// entries that fit beside the name in the packet's 976 bytes of texts.
std::string UploadAdapterList(const std::vector<std::string>& adapterEntries,
                              const std::string& fileName);
