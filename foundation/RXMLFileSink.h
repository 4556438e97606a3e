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
// after each element: a full block then goes to the disk on a thread of
// the sink's own while the next one is made (the kernel's copy of a large
// file is a fifth of its writing), one block at a time. Flush, AppendFile,
// Commit and Discard wait for that block first. One calling thread at a
// time; failures are false results and stick (a failure of a block handed
// on shows at the next Flush or Commit).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/PlatformFiles.h"

class RXMLFileSink {
 public:
  RXMLFileSink();
  ~RXMLFileSink();  // an uncommitted file is discarded
  RXMLFileSink(const RXMLFileSink&) = delete;
  RXMLFileSink& operator=(const RXMLFileSink&) = delete;

  // One try at opening the temporary file for `path` ('\\' read as a
  // separator). Refused for a target that is a folder or read-only.
  bool Open(const std::u16string& path);
  std::string& Buffer() { return m_buffer; }
  void FlushIfFull() {
    if (m_buffer.size() >= kBlock) HandOn();
  }
  // Writes what the buffer holds before it returns; false when a write
  // failed, now or before.
  bool Flush();
  // What the buffer holds, then `size` bytes of the open file `source`
  // from `offset`, copied without passing through memory where the system
  // can; false as Flush.
  bool AppendFile(int source, uint64_t offset, uint64_t size);
  // The bytes of the text so far (written and buffered), and the
  // temporary file they go to, open for reading (-1 when none): after a
  // Flush, a part of it can be appended to another sink.
  uint64_t Size() const { return m_handed + m_buffer.size(); }
  int Descriptor() const { return m_file.Descriptor(); }
  // Writes what is left and puts the file in place of the target.
  bool Commit();
  // Drops the temporary file.
  void Discard();

 private:
  struct Writer;
  // The buffer's block to the writing thread (written here when there is
  // none), once the block before it is written.
  void HandOn();
  // The block handed on is written; the file is this thread's again.
  void WaitForWriter();
  void StopWriter();
  // On whichever thread holds the file.
  void WriteBlock(const std::string& block);
  void NoteWritten(uint64_t bytes);

  static constexpr size_t kBlock = 256 * 1024;
  static constexpr size_t kWriteBackBytes = 1024 * 1024;
  // A replaced file at least this large is let go on a thread.
  static constexpr int64_t kReleasedBytes = 1024 * 1024;

  Platform::ReplacementFile m_file;
  // The target as the system names it.
  std::string m_target;
  std::string m_buffer;
  // Bytes written or handed on to be written.
  uint64_t m_handed = 0;
  std::unique_ptr<Writer> m_writer;
  // Written since the disk was last asked to start writing.
  size_t m_unsynced = 0;
  bool m_ok = false;
};
