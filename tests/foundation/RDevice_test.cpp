#include "foundation/RDevice.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/RStringUtils.h"
#include "platform/PlatformDevice.h"
#include "support/TestEnv.h"

namespace {
// A listening socket on 127.0.0.1 with a port of the system's choice.
class LocalListener {
 public:
  LocalListener() {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address stays 0, which asks the system to pick a free one. Only
    // getsockname, called after bind, can tell which it was; if either call fails, Port() stays 0.
    socklen_t length = sizeof a;
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
      m_port = ntohs(a.sin_port);
  }
  ~LocalListener() { Close(); }
  bool Listen() { return listen(m_fd, 4) == 0; }
  // Resetting the descriptor to -1 makes a second call harmless. The destructor calls this again
  // after a test has closed the listener, and by then the number could belong to another open
  // file.
  void Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }
  int Port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = 0;
};

// Clears the probe address on each way out of a test, including the early return of a failed
// ASSERT.
class ProbeUrlGuard {
 public:
  ~ProbeUrlGuard() { RDevice::SetInternetProbeUrl(""); }
};

// Globals, so the lambdas that write to them need no captures.
std::vector<int64_t> g_sleeps;
int g_fronts = 0;
}  // namespace

TEST(RDevice, MainThreadIsOnlyTheStoredThread) {
  RDevice::SetMainThreadId(0);
  EXPECT_FALSE(RDevice::IsMainThread());  // nothing stored yet: no thread is main
  const uint64_t self = RDevice::GetCurrentThreadId();
  EXPECT_NE(self, 0u);
  // The id fits in the lower 32 bits, so setting bit 40 further down surely gives a different
  // value.
  EXPECT_EQ(self >> 32, 0u);

  RDevice::SetMainThreadId(self);
  EXPECT_EQ(RDevice::GetMainThreadId(), self);
  EXPECT_TRUE(RDevice::IsMainThread());
  // Both start with the value that fails the checks below, so a thread body that wrote nothing
  // could not pass.
  bool otherIsMain = true;
  uint64_t otherId = self;
  std::thread([&] {
    otherIsMain = RDevice::IsMainThread();
    otherId = RDevice::GetCurrentThreadId();
  }).join();
  EXPECT_FALSE(otherIsMain);
  EXPECT_NE(otherId, self);

  // The low half still equals this thread's id, so IsMainThread would wrongly say true if it
  // compared only 32 bits.
  RDevice::SetMainThreadId(self | (uint64_t{1} << 40));  // whole 64 bits stored
  EXPECT_EQ(RDevice::GetMainThreadId(), self | (uint64_t{1} << 40));
  EXPECT_FALSE(RDevice::IsMainThread());
  RDevice::SetMainThreadId(0);
}

TEST(RDevice, SleepAndBringToFrontGoThroughReplaceableFunctions) {
  RDevice::SetSleepFunction([](int64_t ms) { g_sleeps.push_back(ms); });
  RDevice::Sleep(3000);
  RDevice::Sleep(9000);
  RDevice::SetSleepFunction(nullptr);
  EXPECT_EQ(g_sleeps, (std::vector<int64_t>{3000, 9000}));
  RDevice::Sleep(1);
  RDevice::Sleep(-5);  // returns at once

  RDevice::BringToFront();  // nothing registered: nothing happens
  RDevice::SetBringToFrontFunction([] { ++g_fronts; });
  RDevice::BringToFront();
  RDevice::SetBringToFrontFunction(nullptr);
  EXPECT_EQ(g_fronts, 1);
}

TEST(RDevice, DeviceModelComesFromTheFirmwareValues) {
  const std::string dmi = TestEnv::MakeTempDir("dmi");
  // The trailing blank and line end must go: "ACME Corp \n" and "Widget 9\n" join to "ACME Corp
  // Widget 9" with a single space.
  ASSERT_TRUE(TestEnv::WriteBytes(dmi + "/sys_vendor", "ACME Corp \n"));
  ASSERT_TRUE(TestEnv::WriteBytes(dmi + "/product_name", "Widget 9\n"));
  Platform::SetDmiFolder(dmi);
  EXPECT_EQ(RDevice::GetDeviceModel(), u"ACME Corp Widget 9");
  // The key is in lower case here and in mixed case in the next query, so the lookup must not
  // depend on case.
  EXPECT_EQ(RDevice::ReadRegistryString(u"hardware\\description\\system\\bios",
                                        u"SystemProductName"),
            u"Widget 9");
  EXPECT_EQ(RDevice::ReadRegistryString(u"HARDWARE\\DESCRIPTION\\System\\BIOS", u"BIOSVendor"),
            u"");
  EXPECT_EQ(RDevice::ReadRegistryString(u"SOFTWARE\\Larkspinel\\Tarlen", u"InstallFolder"), u"");

  Platform::SetDmiFolder(TestEnv::MakeTempDir("nodmi"));
  // With both values empty, only the separating space is left.
  EXPECT_EQ(RDevice::GetDeviceModel(), u" ");
  Platform::SetDmiFolder("");
}

TEST(RDevice, SystemFacts) {
  struct utsname u {};
  ASSERT_EQ(uname(&u), 0);
  EXPECT_EQ(RDevice::GetPlatformName(), RStringUtils::ToUTF16(u.sysname));
  const std::string version = RStringUtils::ToUTF8(RDevice::GetOSVersion());
  EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+"))) << version;
  // rfind with position 0 is a prefix test: a release "6.1.0-13" has to give the version "6.1".
  EXPECT_EQ(std::string(u.release).rfind(version, 0), 0u) << u.release;

  // The call gets one byte less than the zeroed buffer holds, so a terminator remains even for a
  // name of full length.
  char host[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(RDevice::GetComputerName(), RStringUtils::ToUTF16(host));
  EXPECT_GT(RDevice::GetFreeMemory(), 0u);
  EXPECT_FALSE(RDevice::IsRunningUnderWine());
  EXPECT_TRUE(RDevice::IsWindows8OrLater());
}

TEST(RDevice, InternetProbeConnectsToTheConfiguredAddress) {
  ProbeUrlGuard guard;
  LocalListener listener;
  ASSERT_TRUE(listener.Listen());
  const std::string port = std::to_string(listener.Port());
  RDevice::SetInternetProbeUrl("http://127.0.0.1:" + port + "/probe");
  EXPECT_EQ(RDevice::GetInternetProbeUrl(), "http://127.0.0.1:" + port + "/probe");
  EXPECT_TRUE(RDevice::HasInternetConnection());

  listener.Close();  // nothing listens there any more
  EXPECT_FALSE(RDevice::HasInternetConnection());

  // The tests' main keeps every connection on 127.0.0.1: another name of
  // the same listener is refused, unresolved.
  LocalListener other;
  ASSERT_TRUE(other.Listen());
  RDevice::SetInternetProbeUrl("http://localhost:" + std::to_string(other.Port()) + "/");
  EXPECT_FALSE(RDevice::HasInternetConnection());
  RDevice::SetInternetProbeUrl("");  // the default probe, outside
  EXPECT_FALSE(RDevice::HasInternetConnection());

  // In turn: a scheme other than http, a port above 65535, a port that is no number, no scheme at
  // all, and a bracketed host that is never closed.
  for (const char* bad : {"ftp://127.0.0.1:1/", "http://127.0.0.1:99999/", "http://127.0.0.1:x/",
                          "127.0.0.1", "http://[::1/"}) {
    RDevice::SetInternetProbeUrl(bad);
    EXPECT_FALSE(RDevice::HasInternetConnection()) << bad;
  }
}
