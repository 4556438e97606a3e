#pragma once
// A bare TCP reachability check, and the process-wide switch that keeps
// every connection of the program's own clients on 127.0.0.1 (tests).
#include <cstdint>
#include <string>

namespace Platform {
// True when a TCP connection to host:port opens within timeoutMs (name
// lookup not counted); the connection is closed at once.
// In loopback-only mode any other host fails at once, unresolved.
bool CanConnect(const std::string& host, uint16_t port, int timeoutMs);

// Loopback-only mode: the test programs set it first thing, so that no
// test can reach another machine; the HTTP clients ask MayConnectTo before
// every request.
void SetLoopbackOnly(bool on);
bool IsLoopbackOnly();
// Always true for "127.0.0.1"; for other hosts only outside loopback-only mode.
bool MayConnectTo(const std::string& host);
}  // namespace Platform
