#pragma once
// Facts about the machine and the running system.
#include <cstdint>
#include <string>

namespace Platform {
// A value of the firmware's DMI table ("sys_vendor", "product_name"), without
// its line end; empty when the machine has none.
std::string ReadDmiValue(const std::string& name);
// Where the DMI values are read ("/sys/class/dmi/id"); tests point it at a
// folder of their own. An empty folder restores the default.
void SetDmiFolder(const std::string& folder);

// uname's system name ("Linux") and release ("6.1.0-18-amd64"); empty on failure.
std::string SystemName();
std::string SystemRelease();
// Physical memory available to programs, in bytes; 0 when unknown.
uint64_t AvailableMemoryBytes();
// The machine's host name; empty on failure.
std::string HostName();
}  // namespace Platform
