#pragma once
// RXMLFileSink: the UTF-8 text of an XML file on its way to disk, a block at
// a time, so that a large document is never held a second time in memory.
// The text goes to a temporary file beside the target, which takes the
// target's place only at Commit; a sink dropped before then (or failing)
// leaves the old file as it was. The disk is asked to start writing every
// megabyte, so that Commit's flush (the file is durable before it replaces
// the target) waits for the tail only. A large file that is replaced is
// let go by a short thread of its own after the commit: freeing its blocks
// (on some file systems a discard that waits for the disk) would otherwise
// hold up the writer. The writer appends to Buffer() and calls FlushIfFull
// after each element. One thread at a time; failures are false results
// and stick.
#include <cstdint>
#include <string>

#include "platform/PlatformFiles.h"

class RXMLFileSink {
 public:
  RXMLFileSink() = default;
  ~RXMLFileSink() = default;  // an uncommitted file is discarded
  RXMLFileSink(const RXMLFileSink&) = delete;
  RXMLFileSink& operator=(const RXMLFileSink&) = delete;

  // One try at opening the temporary file for `path` ('\\' read as a
  // separator). Refused for a target that is a folder or read-only.
  bool Open(const std::u16string& path);
  std::string& Buffer() { return m_buffer; }
  void FlushIfFull() {
    if (m_buffer.size() >= kBlock) Flush();
  }
  // False when a write failed, now or before.
  bool Flush();
  // What the buffer holds, then `size` bytes of the open file `source`
  // from `offset`, copied without passing through memory where the system
  // can; false as Flush.
  bool AppendFile(int source, uint64_t offset, uint64_t size);
  // The bytes of the text so far (written and buffered), and the
  // temporary file they go to, open for reading (-1 when none): a part of
  // it can be appended to another sink.
  uint64_t Size() const { return m_file.Written() + m_buffer.size(); }
  int Descriptor() const { return m_file.Descriptor(); }
  // Writes what is left and puts the file in place of the target.
  bool Commit();
  // Drops the temporary file.
  void Discard();

 private:
  void NoteWritten(uint64_t bytes);

  static constexpr size_t kBlock = 256 * 1024;
  static constexpr size_t kWriteBackBytes = 1024 * 1024;
  // A replaced file at least this large is let go on a thread.
  static constexpr int64_t kReleasedBytes = 1024 * 1024;

  Platform::ReplacementFile m_file;
  // The target as the system names it.
  std::string m_target;
  std::string m_buffer;
  // Written since the disk was last asked to start writing.
  size_t m_unsynced = 0;
  bool m_ok = false;
};
