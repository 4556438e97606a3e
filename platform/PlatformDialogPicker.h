#pragma once
// Desktop pickers run as programs: zenity or kdialog from PATH. Each pick
// starts the program on a worker thread with posix_spawnp and an argument
// vector (values as "--option=value" where the program takes them, so no
// value is ever read as an option), never through a shell. The answer is
// the program's standard output less exactly one trailing newline, so a
// path that itself ends in a newline survives; exit status 1 is a cancel,
// any other failure (no program, a signal, another status) answers empty.
#include <string>
#include <vector>

#include "platform/PlatformFilePicker.h"

namespace Platform {

class DialogProgramPicker : public FilePickerBackend {
 public:
  enum class Program { Zenity, Kdialog };
  explicit DialogProgramPicker(Program program) : m_program(program) {}

  std::string Name() const override;
  bool IsOffered() override;
  bool Start(const FilePickRequest& request, FilePickDone done) override;

  // The argument vector for a request (argv[0] is the program's name).
  static std::vector<std::string> BuildArguments(Program program, const FilePickRequest& request);
  // Starts argv and collects its standard output; true with the output for
  // exit status 0, false otherwise (a cancel or a failure).
  static bool RunAndCapture(const std::vector<std::string>& argv, std::string& output);
  // The output less exactly one trailing "\n".
  static std::string AnswerFromOutput(std::string output);

 protected:
  Program m_program;
};

}  // namespace Platform
