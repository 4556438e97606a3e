#pragma once
// Threads, the main window, device and system facts and the internet probe.
// Everything may be called from any thread unless noted.
#include <cstdint>
#include <string>

class RDevice {
 public:
  // The calling thread's id (a 32-bit number, widened).
  static uint64_t GetCurrentThreadId();
  // The thread that owns the window and the OpenGL context; the frame tick
  // and the resize step store it every time they run. 0 until then.
  static void SetMainThreadId(uint64_t id);
  static uint64_t GetMainThreadId();
  static bool IsMainThread();

  // Suspends the calling thread; a negative or zero time returns at once.
  static void Sleep(int64_t milliseconds);
  // Tests replace the sleep so that retry pauses cost no time; null
  // restores the real one.
  using SleepFunction = void (*)(int64_t milliseconds);
  static void SetSleepFunction(SleepFunction function);

  // Brings the main window to the front (main thread). The window belongs
  // to the application shell, which registers how at start-up.
  static void BringToFront();
  using BringToFrontFunction = void (*)();
  static void SetBringToFrontFunction(BringToFrontFunction function);
  static BringToFrontFunction GetBringToFrontFunction();

  // The firmware values that the system keeps under
  // "HARDWARE\DESCRIPTION\System\BIOS" ("SystemManufacturer",
  // "SystemProductName"); every other key is unknown here and gives "".
  static std::u16string ReadRegistryString(const std::u16string& keyPath,
                                           const std::u16string& valueName);
  // Manufacturer and product joined by one blank (a lone blank when unknown).
  static std::u16string GetDeviceModel();
  static std::u16string GetComputerName();
  // The running system's name and its "major.minor" version.
  static std::u16string GetPlatformName();
  static std::u16string GetOSVersion();
  static uint64_t GetFreeMemory();
  // Tests set the figure GetFreeMemory answers; 0 gives the platform's back.
  static void SetFreeMemoryOverride(uint64_t bytes);
  // Older systems needed their proxy disabled; none of those runs this build.
  static bool IsWindows8OrLater();
  static bool IsRunningUnderWine();

  // Opens (and closes) a connection to the probe address; blocks for up to
  // a few seconds, so it is called from workers.
  static bool HasInternetConnection();
  // "http://host[:port]/..." or "https://..."; tests point it at 127.0.0.1.
  static void SetInternetProbeUrl(const std::string& url);
  static std::string GetInternetProbeUrl();
};
