/*
 * Serves a pick by running zenity or kdialog and reading the path it prints. Start builds the
 * arguments on the caller's thread and passes them to a FilePickerService worker, where
 * RunAndCapture spawns the program, drains its output and reaps it. The process is tracked with
 * the service while it runs so that CancelAll can end it. A change of the cancel generation turns
 * even a successful exit into an empty answer.
 */
#include "platform/PlatformDialogPicker.h"

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace Platform {
namespace {

const char* ProgramName(DialogProgramPicker::Program program) {
  return program == DialogProgramPicker::Program::Zenity ? "zenity" : "kdialog";
}

// A label may not hold the separators of the programs' filter syntax.
std::string CleanLabel(std::string label) {
  // The replaced characters are single ASCII bytes, so multi-byte UTF-8 letters stay whole.
  for (char& c : label) {
    if (c == '|' || c == '\n' || c == '(' || c == ')') c = ' ';
  }
  return label;
}

std::string JoinPatterns(const std::vector<std::string>& patterns) {
  std::string out;
  for (const std::string& p : patterns) {
    // When nothing but empty patterns is given the result is empty, and BuildArguments then leaves
    // the whole filter out.
    if (p.empty()) continue;
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

std::string StartPath(const FilePickRequest& request) {
  std::string path = request.folder;
  // The slash marks the path as a folder, so its last part is not taken for a file name. Folder
  // "/home/u" gives "/home/u/" for an open and "/home/u/a.nodl" for a save named "a.nodl".
  if (!path.empty() && path.back() != '/') path += '/';
  if (request.save) path += request.name;
  return path;
}

}  // namespace

std::string DialogProgramPicker::Name() const { return ProgramName(m_program); }

bool DialogProgramPicker::IsOffered() { return !LocateOnPath(ProgramName(m_program)).empty(); }

std::vector<std::string> DialogProgramPicker::BuildArguments(Program program,
                                                             const FilePickRequest& request) {
  std::vector<std::string> argv{ProgramName(program)};
  const std::string start = StartPath(request);
  if (program == Program::Zenity) {
    argv.push_back("--file-selection");
    if (request.save) argv.push_back("--save");
    if (!request.title.empty()) argv.push_back("--title=" + request.title);
    if (!start.empty()) argv.push_back("--filename=" + start);
    for (const FileTypeFilter& f : request.filters) {
      const std::string patterns = JoinPatterns(f.patterns);
      if (patterns.empty()) continue;
      // zenity gets one option per filter, such as "--file-filter=Maps | *.nodl *.txt".
      argv.push_back("--file-filter=" + CleanLabel(f.label) + " | " + patterns);
    }
    return argv;
  }
  if (!request.title.empty()) argv.push_back("--title=" + request.title);
  argv.push_back(request.save ? "--getsavefilename" : "--getopenfilename");
  std::string filter;
  for (const FileTypeFilter& f : request.filters) {
    const std::string patterns = JoinPatterns(f.patterns);
    if (patterns.empty()) continue;
    // kdialog takes all filters in a single argument, one to a line, each in the form "Maps
    // (*.nodl *.txt)".
    if (!filter.empty()) filter += '\n';
    filter += CleanLabel(f.label) + " (" + patterns + ")";
  }
  // Positional values: the start path, then the filter. A start path is
  // absolute or empty, so it is never read as an option.
  if (!start.empty() || !filter.empty()) argv.push_back(start);
  // When there is a filter, the start path was pushed even if empty; otherwise kdialog would read
  // the filter as the start path.
  if (!filter.empty()) argv.push_back(filter);
  return argv;
}

bool DialogProgramPicker::RunAndCapture(const std::vector<std::string>& argv,
                                        std::string& output) {
  output.clear();
  if (argv.empty()) return false;
  const std::string program = LocateOnPath(argv[0]);
  if (program.empty()) return false;
  int fds[2];
  // Close-on-exec keeps both ends out of programs that other threads start meanwhile. A stray copy
  // of the write end would hold back the end of output that the read loop waits for.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The duplicate on descriptor 1 does not inherit close-on-exec, so the program keeps it as its
  // standard output.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers refer into argv's own strings, which must stay unchanged until the spawn has
  // returned.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // Read before the spawn, so that a cancel at any later moment shows as a difference, even before
  // the process is tracked.
  const unsigned generation = FilePickerService::CancelGeneration();
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or read would never report the end of the output.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return false;
  }
  FilePickerService::TrackProcess(pid, true);
  // A cancel between the spawn and the tracking would have missed it.
  if (generation != FilePickerService::CancelGeneration()) kill(pid, SIGTERM);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    // Output past the limit is still read but dropped, so the program cannot block on a full pipe.
    if (n > 0) {
      // A path is short; anything far beyond one is not an answer.
      if (output.size() < (1u << 20)) output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  int waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  FilePickerService::TrackProcess(pid, false);
  if (waited < 0) return false;
  // A program ended by a signal fails WIFEXITED. The generation test covers one that exited with 0
  // although a cancel had arrived.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         generation == FilePickerService::CancelGeneration();
}

std::string DialogProgramPicker::AnswerFromOutput(std::string output) {
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

bool DialogProgramPicker::Start(const FilePickRequest& request, FilePickDone done) {
  std::vector<std::string> argv = BuildArguments(m_program, request);
  // The worker owns its copies of the arguments and the callback, as the request may be gone once
  // Start has returned.
  return FilePickerService::RunWorker([argv = std::move(argv), done = std::move(done)] {
    std::string output;
    // Status 1 is the user's cancel; every other failure answers the same.
    const bool chosen = RunAndCapture(argv, output);
    done(chosen ? AnswerFromOutput(std::move(output)) : std::string());
  });
}

}  // namespace Platform
