#pragma once
// The state record of one background job, embedded in its progress control,
// and the process-wide registry of the live records. The worker and the
// control never call each other: both go through the static operations
// below, which find the record by its key under
// "RProcessInterface::mtxProcessInterface" and do nothing (or answer a
// default) once the record is gone.
//
// The key is a token handed out once per record and never reused, not the
// record's address: a worker that outlives its control can never reach a
// newer record that happens to occupy the same memory.
//
// A cancel request is kept apart from the state: the user asks, the job
// sees the request (IsCanceled) and ends by writing its own end state, which
// is what the progress control reports.
#include <cstddef>
#include <cstdint>
#include <string>

class RMutex;

class RProcessInterface {
 public:
  // Job states.
  static constexpr int32_t kRunning = 0;
  static constexpr int32_t kFinished = 1;
  static constexpr int32_t kCancelled = 2;
  static constexpr int32_t kCancelRequested = kCancelled;  // the older name
  static constexpr int32_t kFailed = 3;

  // Identifies one record for as long as it lives; the null key (a job
  // without a progress display) reaches nothing.
  class Key {
   public:
    constexpr Key() = default;
    constexpr Key(std::nullptr_t) {}  // so that callers can pass nullptr for "no job"
    constexpr explicit operator bool() const { return m_token != 0; }
    constexpr bool operator==(const Key&) const = default;

   private:
    friend class RProcessInterface;
    constexpr explicit Key(uint64_t token) : m_token(token) {}
    uint64_t m_token = 0;
  };

  RProcessInterface();
  ~RProcessInterface();
  RProcessInterface(const RProcessInterface&) = delete;
  RProcessInterface& operator=(const RProcessInterface&) = delete;

  // The key the job runner hands to the job body.
  Key GetKey() const { return m_key; }

  // Job-body side. Every operation is a no-op for a null or stale key.
  static bool IsCanceled(Key key);
  static void SetState(Key key, int32_t state);
  static void SetProgress(Key key, int32_t percent);  // also clears indeterminate
  static void SetIndeterminate(Key key, bool indeterminate);
  static void SetTitle(Key key, const std::u16string& text);
  static void SetMessage(Key key, const std::u16string& text);
  static void SetResultText(Key key, const std::u16string& text);
  // Ends a job that returned without writing an end state: cancelled when
  // cancel was asked, else failed. Nothing for a job that wrote one.
  static void EndIfRunning(Key key);
  // The caption the job runner gives the cancel button.
  static void SetCancelText(Key key, const std::u16string& text);

  // Progress-control side; the defaults are those of a finished job.
  // Asks the job to stop; the state stays the job's to write.
  static void RequestCancel(Key key);
  static int32_t GetState(Key key);  // 1 (finished) when unregistered
  static int32_t GetProgress(Key key);
  static std::u16string GetTitle(Key key);
  static std::u16string GetMessage(Key key);
  static std::u16string GetCancelText(Key key);
  static std::u16string GetResultText(Key key);
  static bool IsIndeterminate(Key key);
  // Whether the job has written a state (the state-written flag).
  static bool IsChanged(Key key);
  static void SetDelivered(Key key, bool delivered);
  static bool IsDelivered(Key key);

 private:
  static RMutex& Mutex();
  // The live record of a key, or null. Call with Mutex() held.
  static RProcessInterface* Find(Key key);
  template <typename F>
  static void Write(Key key, F&& write);
  template <typename T, typename F>
  static T Read(Key key, T fallback, F&& read);

  int32_t m_progress = 0;
  std::u16string m_title;
  std::u16string m_message;
  std::u16string m_caption;
  int32_t m_state = kRunning;
  bool m_indeterminate = false;
  std::u16string m_resultText;
  bool m_cancelRequested = false;
  bool m_delivered = false;
  bool m_changed = false;
  Key m_key;
};
