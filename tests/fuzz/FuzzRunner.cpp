/*
 * Runs fuzz cases in forked children and turns the way each one ends into a verdict. RunTarget
 * keeps several children going: MakeCase builds an input, Start forks, WaitForOne reaps one child
 * and kills those over a limit, Judge reads the log and exit status, and SaveFinding stores a
 * failure. Driver and child share a pipe, whose single byte ends the timed part of the run, and a
 * log file, which has to be read before the case is cleaned up. RunOne sends one input along the
 * same path without saving it.
 */
#include "fuzz/FuzzRunner.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

// LeakSanitizer's check on demand: the children leave with _exit, past the
// check that would run at a normal exit. Absent without the sanitizers.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

// Exit status of a child whose leak check found something; Judge accepts it as a leak even without
// a report line in the log.
constexpr int kLeakExit = 23;
// Files a case may write (an extraction, a save): far above any seed.
constexpr rlim_t kFileSizeLimit = 64u << 20;

namespace fs = std::filesystem;

// Processor time (user and system) of a process so far.
uint64_t CpuMs(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  std::ifstream in(path);
  std::string stat;
  if (!std::getline(in, stat)) return 0;
  // The fields after the command name, which may hold spaces, in brackets.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  // Two characters past the bracket the text starts at field 3, the state letter, so the loop
  // counts from 3; fields 14 and 15 are user and system time in clock ticks.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  uint64_t user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) system = std::strtoull(field.c_str(), nullptr, 10);
  }
  // 150 user and 50 system ticks at 100 per second give 200 * 1000 / 100 = 2000 ms.
  return (user + system) * 1000 / static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
}

// The second number in statm is the resident size in pages: 25600 pages of 4096 bytes are 102400
// KB. An unreadable process counts as 0 and so trips no limit.
uint64_t ResidentKb(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
  std::ifstream in(path);
  uint64_t size = 0, resident = 0;
  if (!(in >> size >> resident)) return 0;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

std::string ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string log = text.str();
  // The end of a long log holds the reports.
  constexpr size_t kKeep = 256 * 1024;
  if (log.size() > kKeep) log = "[...]\n" + log.substr(log.size() - kKeep);
  return log;
}

// Returns the whole line around the first match, without its line break, or an empty string when
// there is no match.
std::string LineWith(const std::string& log, const std::string& needle) {
  const size_t at = log.find(needle);
  if (at == std::string::npos) return std::string();
  const size_t start = log.rfind('\n', at);
  const size_t end = log.find('\n', at);
  return log.substr(start == std::string::npos ? 0 : start + 1,
                    end == std::string::npos ? std::string::npos
                                             : end - (start == std::string::npos ? 0 : start + 1));
}

// The first stack frame of a report that is not the allocator's.
std::string FirstOwnFrame(const std::string& log, size_t from) {
  std::istringstream lines(log.substr(from));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find(" in ") == std::string::npos || line.find("#") == std::string::npos) continue;
    // Allocator frames sit on top of an allocation's stack and would make unrelated findings look
    // alike, so the first caller beneath them is taken.
    if (line.find("malloc") != std::string::npos || line.find("operator new") != std::string::npos ||
        line.find("realloc") != std::string::npos || line.find("calloc") != std::string::npos ||
        line.find("libasan") != std::string::npos) {
      continue;
    }
    const size_t in = line.find(" in ");
    return line.substr(in + 4);
  }
  return std::string();
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGKILL: return "SIGKILL";
    case SIGXFSZ: return "SIGXFSZ";
    case SIGXCPU: return "SIGXCPU";
    default: return "signal";
  }
}

// Findings that differ only in numbers (sizes, counts, addresses, case
// folders) are one finding.
std::string WithoutNumbers(const std::string& text) {
  // A run of digits becomes one #, so "4096 bytes in 12 blocks" and "80 bytes in 3 blocks" both
  // give "# bytes in # blocks".
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (!digit) {
      out += text[i];
    } else if (out.empty() || out.back() != '#') {
      out += '#';
    }
  }
  return out;
}

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

uint64_t FuzzNowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

void FuzzRemoveTree(const std::string& path) {
  std::error_code error;
  // Folders an archive made unreadable or unwritable are opened up first.
  for (auto it = fs::recursive_directory_iterator(path, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // The mode has to change before increment, which is when the iterator enters the folder. Links
    // are left out because chmod follows them and could change something outside the tree.
    if (it->is_directory(error) && !it->is_symlink(error)) chmod(it->path().c_str(), 0700);
  }
  chmod(path.c_str(), 0700);
  fs::remove_all(path, error);
  // The second pass starts with the top folder opened up, and sets the mode of plain files as well
  // before one more removal.
  if (error) {
    for (auto it = fs::recursive_directory_iterator(
             path, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_symlink(error)) chmod(it->path().c_str(), 0700);
    }
    fs::remove_all(path, error);
  }
}

RFuzzRunner::RFuzzRunner(const RFuzzOptions& options) : m_options(options) {}

uint64_t RFuzzRunner::OwnResidentKb() { return ResidentKb(getpid()); }

FuzzBytes RFuzzRunner::MakeCase(const RFuzzOptions& options, RFuzzTarget& target,
                                const std::vector<FuzzBytes>& seeds,
                                const std::vector<std::string>& tokens, uint64_t index) {
  // With 3 seeds, cases 0 to 2 are the seeds themselves and case 3 is the first mutated one.
  if (index < seeds.size()) return seeds[index];
  // The generator starts afresh for each index, so a case does not depend on those made before it
  // and can be made alone.
  RFuzzRandom random(FuzzMix(options.seed ^ FuzzHash(target.Name())) ^ FuzzMix(index + 1));
  const RFuzzMutator mutator(seeds, tokens, target.Textual());
  FuzzBytes input = mutator.Make(random);
  // Fixup draws from the same generator after Make, so a changed order or an added draw changes
  // the inputs a seed stands for.
  target.Fixup(input, random);
  return input;
}

// On success the parent holds the reading end of the pipe in child.doneFd, which WaitForOne
// closes. On failure no child is left running, but the folder may already exist.
bool RFuzzRunner::Start(RFuzzTarget& target, Child& child) {
  child.folder = m_options.work + "/case-" + std::to_string(++m_folderCounter);
  child.logPath = child.folder + ".log";
  std::error_code error;
  fs::create_directories(child.folder, error);
  if (error) return false;
  int done[2];
  // Non-blocking, so the driver can poll for the byte; a blocking read would stall the watch over
  // the other children.
  if (pipe2(done, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  // Output still buffered here would be copied by fork and written a second time by the child's
  // flush.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(done[0]);
    close(done[1]);
    return false;
  }
  if (pid == 0) {
    close(done[0]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A process group of its own lets WaitForOne kill the case together with processes it started.
    // The parent makes the same call, so the group exists whichever side runs first.
    setpgid(0, 0);
    const int log = open(child.logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const rlimit fileSize{kFileSizeLimit, kFileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &fileSize);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of address space for its shadow,
    // so there the driver watches the resident size instead.
    const rlim_t bytes = static_cast<rlim_t>(m_options.memoryMb) << 20;
    // An allocation past the limit then fails inside the child: 500 MB is 500 << 20 = 524288000
    // bytes of address space.
    const rlimit memory{bytes, bytes};
    setrlimit(RLIMIT_AS, &memory);
#endif
    // With the signal ignored, a write past the file-size limit fails with EFBIG, which the case
    // can handle as an ordinary error.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    if (chdir(child.folder.c_str()) != 0) _exit(2);
    const bool accepted = target.Run(child.input, child.folder);
    std::fflush(nullptr);
    const char byte = 1;
    // The byte has to go out before the leak check, or a slow heap scan would be charged to the
    // run and taken for a hang.
    if (write(done[1], &byte, 1) != 1) _exit(3);
    if (accepted) std::fputs(kFuzzAcceptedMarker, stderr);
    // The function is weak: its address is null without the sanitizer, so it is tested before the
    // call.
    if (child.checkLeaks && __lsan_do_recoverable_leak_check &&
        __lsan_do_recoverable_leak_check() != 0) {
      _exit(kLeakExit);
    }
    // Skips the exit handlers and static destructors copied from the driver.
    _exit(0);
  }
  close(done[1]);
  setpgid(pid, pid);
  child.pid = pid;
  child.doneFd = done[0];
  child.startMs = FuzzNowMs();
  return true;
}

// Returns the index of the ended child and leaves its entry for the caller to take out. The list
// must hold at least one started child, as the loop has no other way out.
size_t RFuzzRunner::WaitForOne(std::vector<Child>& running, int& status, uint64_t& maxRssKb) {
  const uint64_t limitKb = m_options.memoryMb * 1024;
  // A leak check scans the whole heap; it gets its own, generous, limit.
  const uint64_t leakCheckMs = 60000;
  for (uint64_t round = 0;; ++round) {
    rusage usage{};
    const pid_t pid = wait4(-1, &status, WNOHANG, &usage);
    if (pid > 0) {
      for (size_t i = 0; i < running.size(); ++i) {
        if (running[i].pid == pid) {
          Child& child = running[i];
          maxRssKb = static_cast<uint64_t>(usage.ru_maxrss);
          if (child.doneMs == 0) {
            char byte = 0;
            // The child ended before a sample saw its byte. If the byte is there, the run counts
            // as finished now; if not, doneMs stays 0, the mark of a run that never finished.
            child.doneMs = read(child.doneFd, &byte, 1) == 1 ? FuzzNowMs() : 0;
            const uint64_t cpu = static_cast<uint64_t>(usage.ru_utime.tv_sec) * 1000 +
                                 static_cast<uint64_t>(usage.ru_utime.tv_usec) / 1000 +
                                 static_cast<uint64_t>(usage.ru_stime.tv_sec) * 1000 +
                                 static_cast<uint64_t>(usage.ru_stime.tv_usec) / 1000;
            child.cpuMs = std::max(child.cpuMs, cpu);
          }
          close(child.doneFd);
          child.doneFd = -1;
          return i;
        }
      }
      continue;  // not one of ours (a seed writer's child)
    }
    // Limits every few milliseconds: reading /proc costs time too.
    if (round % 8 == 0) {
      const uint64_t now = FuzzNowMs();
      for (Child& child : running) {
        if (child.outOfTime || child.outOfMemory) continue;
        const uint64_t resident = ResidentKb(child.pid);
        child.peakKb = std::max(child.peakKb, resident);
        bool overTime = false;
        if (child.doneMs == 0) {
          char byte = 0;
          if (read(child.doneFd, &byte, 1) == 1) {
            child.doneMs = now;
            // Processor time is not sampled again after this, so the leak check is not charged to
            // the run.
            child.cpuMs = CpuMs(child.pid);
          } else {
            child.cpuMs = CpuMs(child.pid);
            // A busy loop meets the processor limit, a sleeping child the clock limit. With a
            // timeout of 2000 ms the clock limit is max(5 * 2000, 60000) = 60000 ms.
            overTime = child.cpuMs > m_options.timeoutMs ||
                       now - child.startMs > m_options.ClockLimitMs();
          }
        } else {
          overTime = now - child.doneMs > leakCheckMs;
        }
        // Memory is watched during the leak check too. When both limits are broken in one sample,
        // only outOfTime is set.
        if (overTime || resident > limitKb) {
          (overTime ? child.outOfTime : child.outOfMemory) = true;
          kill(-child.pid, SIGKILL);
          kill(child.pid, SIGKILL);
        }
      }
    }
    // With this pause of 1 ms, the limits above are sampled about every 8 ms.
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

// The first matching branch decides the kind, so their order matters; when none matches, kind
// stays empty and the case has passed.
RFuzzVerdict RFuzzRunner::Judge(const Child& child, int status, uint64_t maxRssKb,
                                std::string& log) const {
  RFuzzVerdict verdict;
  verdict.millis = (child.doneMs != 0 ? child.doneMs : FuzzNowMs()) - child.startMs;
  verdict.cpuMillis = child.cpuMs;
  verdict.peakKb = std::max(child.peakKb, maxRssKb);
  log = ReadLog(child.logPath);
  const uint64_t limitKb = m_options.memoryMb * 1024;
  const std::string asan = LineWith(log, "ERROR: AddressSanitizer");
  const std::string summary = LineWith(log, "SUMMARY: AddressSanitizer");
  const std::string ubsan = LineWith(log, "runtime error:");
  const std::string leak = LineWith(log, "ERROR: LeakSanitizer");
  const std::string invariant = LineWith(log, kFuzzFailMarker);
  verdict.accepted = log.find(kFuzzAcceptedMarker) != std::string::npos;
  // The driver's own kills come first, since such a child ends by SIGKILL and would otherwise pass
  // for a crash.
  if (child.outOfTime) {
    verdict.kind = "hang";
    verdict.summary = child.doneMs != 0 ? "the leak check did not end"
                      : child.cpuMs > m_options.timeoutMs
                          ? "more than " + std::to_string(m_options.timeoutMs) + " ms of processor time"
                          : "no end within " + std::to_string(m_options.ClockLimitMs()) +
                                " ms (waiting)";
  } else if (child.outOfMemory ||
             (verdict.peakKb > limitKb && asan.empty() && ubsan.empty())) {
    // Also reached when only the kernel's peak was over the limit, unless a sanitizer report
    // explains the case better. 614400 KB is shown as 600 MB.
    verdict.kind = "memory";
    verdict.summary = std::to_string(verdict.peakKb / 1024) + " MB resident";
  } else if (!invariant.empty()) {
    verdict.kind = "invariant";
    verdict.summary = invariant.substr(invariant.find(kFuzzFailMarker) +
                                       std::strlen(kFuzzFailMarker));
  } else if (!asan.empty()) {
    const bool tooBig = summary.find("allocation-size-too-big") != std::string::npos ||
                        summary.find("out-of-memory") != std::string::npos ||
                        asan.find("out of memory") != std::string::npos;
    // A refused allocation is filed under memory, and its caller's frame is added below so that
    // different places give different findings.
    verdict.kind = tooBig ? "memory" : "asan";
    verdict.summary = summary.empty() ? asan : summary;
    if (tooBig) verdict.summary += " at " + FirstOwnFrame(log, log.find(asan));
  } else if (!ubsan.empty()) {
    // Such a report need not stop the program, so it counts whatever the exit status.
    verdict.kind = "ubsan";
    verdict.summary = ubsan;
  } else if (!leak.empty() || (WIFEXITED(status) && WEXITSTATUS(status) == kLeakExit)) {
    verdict.kind = "leak";
    const std::string total = LineWith(log, "SUMMARY: AddressSanitizer");
    verdict.summary = (total.empty() ? leak : total) + " from " +
                      FirstOwnFrame(log, leak.empty() ? 0 : log.find(leak));
  } else if (WIFSIGNALED(status)) {
    verdict.kind = "crash";
    verdict.summary = SignalName(WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    // Statuses 2 and 3 come from Start: the case folder could not be entered, or the done byte
    // could not be written.
    verdict.kind = "exit";
    verdict.summary = "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (verdict.summary.size() > 300) verdict.summary.resize(300);
  return verdict;
}

void RFuzzRunner::SaveFinding(RFuzzTarget& target, const Child& child,
                              const RFuzzVerdict& verdict, const std::string& log) const {
  const std::string folder = m_options.findings + "/" + target.Name();
  std::error_code error;
  fs::create_directories(folder, error);
  // The same finding in a repeated run gets the same name and overwrites its files; the hash tells
  // apart different inputs with the same case number.
  const std::string base = folder + "/" + verdict.kind + "-" + std::to_string(child.index) + "-" +
                           Hex(FuzzHash(child.input)).substr(0, 8);
  FuzzWriteFile(base + ".bin", child.input);
  std::ostringstream note;
  note << "target " << target.Name() << ", case " << child.index << ", seed 0x" << std::hex
       << m_options.seed << std::dec << ", " << child.input.size() << " bytes\n"
       << verdict.kind << ": " << verdict.summary << "\n"
       << verdict.millis << " ms (" << verdict.cpuMillis << " ms processor), " << verdict.peakKb / 1024 << " MB resident at most\n"
       << "repeat: tarlen_fuzz --target " << target.Name() << " --replay " << base << ".bin\n"
       << "---- log\n"
       << log;
  FuzzWriteFile(base + ".txt", note.str());
}

std::vector<FuzzBytes> RFuzzRunner::Seeds(RFuzzTarget& target) const {
  const std::string scratch = m_options.work + "/seeds-" + target.Name();
  fs::create_directories(scratch);
  std::vector<FuzzBytes> seeds;
  target.MakeSeeds(seeds, scratch);
  FuzzRemoveTree(scratch);
  return seeds;
}

RFuzzTally RFuzzRunner::RunTarget(RFuzzTarget& target) {
  RFuzzTally tally;
  const uint64_t start = FuzzNowMs();
  const std::vector<FuzzBytes> seeds = Seeds(target);
  tally.seeds = seeds.size();
  const std::vector<std::string> tokens = target.Tokens();

  std::vector<Child> running;
  uint64_t next = 0;
  while (next < m_options.cases || !running.empty()) {
    while (next < m_options.cases && running.size() < m_options.jobs) {
      Child child;
      child.index = next;
      child.input = MakeCase(m_options, target, seeds, tokens, next);
      // With 3 seeds and leakEvery at 10, cases 0, 1 and 2 are checked, then 10, 20 and so on.
      child.checkLeaks = m_options.leakEvery != 0 &&
                         (next < seeds.size() || next % m_options.leakEvery == 0);
      // Advanced before the start, so a case whose child cannot be started is passed over, not
      // retried; it is missing from tally.cases.
      ++next;
      if (!Start(target, child)) {
        std::fprintf(stderr, "tarlen_fuzz: cannot start a child: %s\n", std::strerror(errno));
        FuzzRemoveTree(child.folder);
        continue;
      }
      running.push_back(std::move(child));
    }
    // Happens when jobs is 0 or the remaining starts failed; WaitForOne would not return from an
    // empty list.
    if (running.empty()) break;
    int status = 0;
    uint64_t maxRssKb = 0;
    const size_t done = WaitForOne(running, status, maxRssKb);
    // Moved out before the erase, which makes the index stale.
    Child child = std::move(running[done]);
    running.erase(running.begin() + static_cast<std::ptrdiff_t>(done));
    std::string log;
    const RFuzzVerdict verdict = Judge(child, status, maxRssKb, log);
    ++tally.cases;
    if (verdict.accepted) ++tally.accepted;
    if (m_options.verbose) {
      std::printf("%s case %llu: %zu bytes, %llu ms (%llu ms processor), %s%s\n", target.Name(),
                  static_cast<unsigned long long>(child.index), child.input.size(),
                  static_cast<unsigned long long>(verdict.millis),
                  static_cast<unsigned long long>(verdict.cpuMillis),
                  verdict.accepted ? "accepted" : "refused",
                  verdict.kind.empty() ? "" : (", " + verdict.kind).c_str());
    }
    tally.peakKb = std::max(tally.peakKb, verdict.peakKb);
    tally.slowestMs = std::max(tally.slowestMs, verdict.cpuMillis);
    tally.largestInput = std::max<uint64_t>(tally.largestInput, child.input.size());
    if (!verdict.kind.empty()) {
      ++tally.findings;
      ++tally.byKind[verdict.kind];
      const std::string key = verdict.kind + ": " + WithoutNumbers(verdict.summary);
      // emplace succeeds only for a new key, so a repeated finding is not printed again, though it
      // is still counted and saved.
      if (tally.distinct.emplace(key, std::to_string(child.index) + " (" +
                                          std::to_string(child.input.size()) + " bytes)")
              .second) {
        std::fprintf(stderr, "tarlen_fuzz: %s case %llu (%zu bytes): %s: %s\n", target.Name(),
                     static_cast<unsigned long long>(child.index), child.input.size(),
                     verdict.kind.c_str(), verdict.summary.c_str());
      }
      SaveFinding(target, child, verdict, log);
    }
    FuzzRemoveTree(child.folder);
    std::remove(child.logPath.c_str());
  }
  tally.seconds = static_cast<double>(FuzzNowMs() - start) / 1000.0;
  return tally;
}

RFuzzVerdict RFuzzRunner::RunOne(RFuzzTarget& target, const FuzzBytes& input, std::string& log) {
  Child child;
  child.input = input;
  child.checkLeaks = m_options.leakEvery != 0;
  if (!Start(target, child)) return RFuzzVerdict{"exit", "cannot start a child", 0, 0};
  // The list holds a copy, and WaitForOne records times, peaks and flags there, so Judge is given
  // running[0] and not child.
  std::vector<Child> running{child};
  int status = 0;
  uint64_t maxRssKb = 0;
  WaitForOne(running, status, maxRssKb);
  const RFuzzVerdict verdict = Judge(running[0], status, maxRssKb, log);
  FuzzRemoveTree(child.folder);
  std::remove(child.logPath.c_str());
  return verdict;
}
