#pragma once
// The update query: one HTTP GET of the newest version number from a
// configurable address, on a thread of its own. It answers the receiver
// through a posted message: 300 with the version text when the answer is a
// dotted version (digits and dots, at most 32 characters), else 301 (an
// error, a refused status, a malformed or oversized answer or a time-out).
// The address, the time-out and the start may be used from any thread; the
// answer arrives on the main thread through the per-frame dispatch.
#include <cstdint>
#include <string>

class RInput;

class RUpdateOffer {
 public:
  RUpdateOffer() = delete;

  static constexpr int kNewestVersionId = 300;
  static constexpr int kNoAnswerId = 301;

  // The maker's web location by default; tests point it at a loopback
  // listener. An empty address restores the default.
  static void SetAddress(const std::u16string& address);
  static std::u16string GetAddress();
  // The whole query's time limit (20 s by default); 0 or less restores it.
  static void SetTimeoutMs(int64_t ms);

  // Starts the query; false when the thread cannot start.
  static bool StartQuery(RInput* receiver);
  // Whether the answer's text (trailing blanks and line ends removed) is
  // one the offer accepts.
  static bool IsVersionText(const std::string& text);
  // Waits until no query runs (tests; bounded by the time limit).
  static void WaitForQueries();
};
