#pragma once
// The distribution identifier of DistributeID.dat, put into the account-registration address.

#include <cstdint>
#include <string>

// The file holds one short identifier; anything larger is not one and is left unread.
constexpr uint32_t kMaxDistributeIDSize = 4096;

// The file's whole content (no more than kMaxDistributeIDSize bytes). False when the file cannot be
// opened, sized or read, or is larger than that. Platform code: it only fetches the bytes.
bool ReadDistributeIDBytes(const std::string& path, std::string& bytes);

// The identifier that the file's bytes hold: everything up to the first zero byte, no trimming.
std::string DistributeIDFromBytes(const std::string& bytes);

// Inserts id, percent-encoded (PercentEncode), right after the first "utm_medium=" of url; false
// (url unchanged) when it has none. Encoded, the identifier can neither end the address nor add
// to it, and the server still gets its bytes.
bool InsertDistributeID(std::string& url, const std::string& id);
