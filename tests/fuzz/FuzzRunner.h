#pragma once
// The driver's side of the fuzz run: every case runs in a forked child
// process with a time limit, a memory limit and a file-size limit, in a
// folder of its own; a crash, a sanitizer report, a broken promise, a hang
// or a memory excess is a finding, saved with its input and its log under
// the findings folder. Children run a few at a time; the cases and their
// order depend only on the seed, so a run can be repeated. Main thread only.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"

struct RFuzzOptions {
  uint64_t seed = 0x7a31e2c5u;
  uint64_t cases = 100;
  uint32_t jobs = 1;
  // A case's run may take this much processor time, and on the clock five
  // times as long but at least a minute, which a loaded machine does not
  // reach (a run that waits for ever uses no processor time); the leak
  // check after it is not counted.
  uint32_t timeoutMs = 2000;
  uint64_t ClockLimitMs() const { return std::max<uint64_t>(5 * uint64_t{timeoutMs}, 60000); }
  uint64_t memoryMb = 500;
  // The seeds and every n-th case end with a leak check (it costs a few
  // times a plain case); 0 checks none.
  uint64_t leakEvery = 10;
  std::string findings = "fuzz-findings";
  std::string work;  // the children's folders
  bool verbose = false;  // a line for every case
};

// What one case came to.
struct RFuzzVerdict {
  std::string kind;     // empty when the case passed
  std::string summary;  // the first line that names the fault
  uint64_t peakKb = 0;
  uint64_t millis = 0;     // the run, on the clock
  uint64_t cpuMillis = 0;  // the run, processor time (sampled)
  bool accepted = false;  // the reader took the input
};

struct RFuzzTally {
  uint64_t cases = 0;
  uint64_t seeds = 0;
  uint64_t accepted = 0;
  uint64_t findings = 0;
  std::map<std::string, uint64_t> byKind;
  // Distinct (kind, summary) pairs with the first case that showed them.
  std::map<std::string, std::string> distinct;
  uint64_t peakKb = 0;
  uint64_t slowestMs = 0;  // processor time of the slowest run
  uint64_t largestInput = 0;
  double seconds = 0;
};

class RFuzzRunner {
 public:
  explicit RFuzzRunner(const RFuzzOptions& options);
  virtual ~RFuzzRunner() = default;

  // The target's seeds, made in a scratch folder of the work folder.
  virtual std::vector<FuzzBytes> Seeds(RFuzzTarget& target) const;
  // Runs the seeds unchanged, then mutated cases, up to options.cases.
  virtual RFuzzTally RunTarget(RFuzzTarget& target);
  // One input, in a child, as a case of the target.
  virtual RFuzzVerdict RunOne(RFuzzTarget& target, const FuzzBytes& input, std::string& log);
  // The case `index` of a target, as RunTarget makes it.
  static FuzzBytes MakeCase(const RFuzzOptions& options, RFuzzTarget& target,
                            const std::vector<FuzzBytes>& seeds,
                            const std::vector<std::string>& tokens, uint64_t index);
  // The driver's resident memory, for the reading of the children's peaks.
  static uint64_t OwnResidentKb();

 protected:
  struct Child {
    pid_t pid = -1;
    uint64_t index = 0;
    FuzzBytes input;
    std::string folder;
    std::string logPath;
    uint64_t startMs = 0;
    uint64_t peakKb = 0;
    // The child writes one byte here when its run is over.
    int doneFd = -1;
    uint64_t doneMs = 0;
    uint64_t cpuMs = 0;
    bool checkLeaks = false;
    bool outOfTime = false;
    bool outOfMemory = false;
  };

  bool Start(RFuzzTarget& target, Child& child);
  // Waits for one child to end, enforcing the limits meanwhile.
  size_t WaitForOne(std::vector<Child>& running, int& status, uint64_t& maxRssKb);
  RFuzzVerdict Judge(const Child& child, int status, uint64_t maxRssKb, std::string& log) const;
  void SaveFinding(RFuzzTarget& target, const Child& child, const RFuzzVerdict& verdict,
                   const std::string& log) const;

  RFuzzOptions m_options;
  uint64_t m_folderCounter = 0;
};

// Removes a folder tree, whatever permissions its contents were given.
void FuzzRemoveTree(const std::string& path);
uint64_t FuzzNowMs();
