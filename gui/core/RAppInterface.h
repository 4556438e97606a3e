#pragma once
// What the toolkit needs of the application object, which belongs to the
// shell above it: whether it has started, whether its main loop is ready,
// and the two operations the per-frame pass hands work to. The shell
// registers its object at start-up (tests register a fake); without one
// nothing has started, so posts, sends and input are dropped.
#include <string>

class RInput;
struct RInputEvent;

class RAppInterface {
 public:
  virtual ~RAppInterface() = default;

  // The application has finished its start-up.
  virtual bool IsAppStarted() const = 0;
  // The first resize step has finished (the per-frame pass runs only then).
  virtual bool IsMainLoopInitialized() const = 0;
  // One record of the input ring.
  virtual bool HandleInputEvent(const RInputEvent* event) = 0;
  // One queued document path.
  virtual void OpenFile(const std::u16string& path) = 0;
  // The application as a message receiver (re-registered by ResetRegistry).
  virtual RInput* GetReceiver() = 0;

  // Main thread, at start-up and shut-down (null).
  static void Register(RAppInterface* app);
  static RAppInterface* Get();
  // Registered and started.
  static bool IsStarted();
};
