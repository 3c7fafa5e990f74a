#pragma once
// The distribution identifier of DistributeID.dat, put into the account-registration address.

#include <cstdint>
#include <string>

// The file holds one short identifier; anything larger is not one and is left unread.
constexpr uint32_t kMaxDistributeIDSize = 4096;

// The whole file up to its first zero byte, no trimming. False (id untouched) when the file cannot
// be opened, sized or read, or is larger than kMaxDistributeIDSize.
bool ReadDistributeIDFile(const std::string& path, std::string& id);

// Inserts id right after the first "utm_medium=" of url; false (url unchanged) when it has none.
bool InsertDistributeID(std::string& url, const std::string& id);
