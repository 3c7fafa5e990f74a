#pragma once
// The collectors of the machine report: the registry, the memory status, the adapter list and
// the version information of the running system, turned into the report's texts.

#include <windows.h>

#include <string>
#include <vector>

std::string GetCpuInfo();
std::string GetMemoryInfo();
std::string GetDisplayInfo();
// The network part; sets `machineId` to the first hardware address while it is empty.
std::string GetNetworkInfo(std::string& machineId);
// The network part as one entry per adapter (what GetNetworkInfo joins).
std::vector<std::string> GetNetworkEntries(std::string& machineId);
std::string GetOsName();

// Parts 1 to 5, fitted so that "||" and the machine id still fit the report's 984 bytes.
std::string BuildMachineReport(std::string& machineId);

// The process-wide machine id, created empty on first use; released by the socket's destructor.
std::string& MachineId();
void ReleaseMachineId();

// The same collectors on other keys, so that their walks can be checked on keys of one's own.
std::string GetCpuInfoFrom(HKEY root, const std::string& processorKey);
std::string GetDisplayInfoFrom(HKEY root, const std::string& classKey);
