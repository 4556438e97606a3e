#pragma once
// RXMLStreamWriter: writes one XML file element by element, so that a
// document far larger than memory can be written while it is made: the
// root's start tag (name and attributes, no children), then each child of
// the root as it is handed over (the caller frees it at once), then the end
// tag. The file's bytes are exactly those RXMLDocument::SaveFile writes for
// the same tree (the same form, declaration on request; the root's text is
// written after its start tag, as SaveFile does). The text goes to a
// temporary file beside the target, which replaces the target only when
// Finish succeeds; an abandoned or failed writer leaves the old file. One
// thread at a time; failures are false results and stick (every later call
// answers false).
#include <memory>
#include <string>

#include "foundation/RProcessInterface.h"

class RXMLOut;
class RXMLTag;

class RXMLStreamWriter {
 public:
  using JobKey = RProcessInterface::Key;

  RXMLStreamWriter();
  ~RXMLStreamWriter();  // abandons an unfinished file
  RXMLStreamWriter(const RXMLStreamWriter&) = delete;
  RXMLStreamWriter& operator=(const RXMLStreamWriter&) = delete;

  // Opens the temporary file and writes the declaration (on request) and
  // the root's start tag from `root`'s name and attributes (its children
  // are ignored). False when the target is a folder or read-only, the
  // temporary file cannot be made or the root's name cannot be written.
  bool Begin(const std::u16string& path, const RXMLTag& root, JobKey job = nullptr,
             bool writeDeclaration = true);
  // Appends one child element of the root, with everything below it.
  // False (and the temporary file gone) when the job asked to cancel or a
  // name cannot be written back.
  bool WriteChild(const RXMLTag& child);
  // The same for a child written straight into the writer's RXMLOut by
  // its maker, without a tag: BeginChild gives the out (null after a
  // failure or a cancel request), EndChild takes what was written, or
  // drops it when `keep` is false (as if it had never begun). EndChild is
  // false after a refused name or a failed write.
  RXMLOut* BeginChild();
  bool EndChild(bool keep);
  // Writes the end tag and puts the file in place of the target; false
  // (the target as it was) when the job asked to cancel or a write failed.
  bool Finish();
  // Drops the temporary file; the target stays as it was.
  void Abandon();

 private:
  bool Fail();

  struct State;
  std::unique_ptr<State> m_state;
};
