#pragma once
// A bare TCP reachability check.
#include <cstdint>
#include <string>

namespace Platform {
// True when a TCP connection to host:port opens within timeoutMs (name
// lookup not counted); the connection is closed at once.
bool CanConnect(const std::string& host, uint16_t port, int timeoutMs);
}  // namespace Platform
