#pragma once
// RXMLStreamReader: reads one XML file element by element, so that a file
// far larger than memory can be read into objects as it goes: the root's
// name and attributes first, then each child element of the root, one at a
// time, which the caller takes and frees. Only the part of the text not yet
// read into a child is held. It reads what RXMLDocument reads (the same
// tolerant subset, the same depth limit) and yields the same tags that
// RXMLDocument::LoadFile would put under the root (without positions in a
// source: such a tag is written out by ToString). The file is read and
// decoded a chunk at a time; what is held is the text not yet read into a
// child, which grows for a child larger than a chunk. Text between the
// root's children, and a blank run before the first, is skipped as it is
// read, however long (the root's text is held when it is not blank). A
// malformed text fails where it is found: Open fails when the start of the
// root is bad, Next answers -1 on a bad child or a bad end. One thread at a
// time.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/RProcessInterface.h"

class RXMLTag;

class RXMLStreamReader {
 public:
  using JobKey = RProcessInterface::Key;

  // Bytes read from the file at a time; tests make it small.
  static constexpr size_t kChunkBytes = 64 * 1024;

  explicit RXMLStreamReader(size_t chunkBytes = kChunkBytes);
  ~RXMLStreamReader();
  RXMLStreamReader(const RXMLStreamReader&) = delete;
  RXMLStreamReader& operator=(const RXMLStreamReader&) = delete;

  // Opens the file (with RXMLDocument's tries) and reads up to the end of
  // the root's start tag. False when the file cannot be read or does not
  // begin with an element.
  bool Open(const std::u16string& path, JobKey job = nullptr);
  // The root's name and attributes; no children.
  const RXMLTag& GetRoot() const;
  // The root's text (before its first child) is there too.
  // 1: `child` holds the next child element of the root (it was cleared
  // first); 0: the root ended properly (what follows it is not read, as
  // LoadFile ignores it); -1: malformed text, a read error or the job's
  // cancel request. After 0 or -1 every call answers the same.
  int Next(RXMLTag& child);
  // Bytes of the file consumed so far, and the file's size.
  uint64_t GetBytesRead() const;
  uint64_t GetFileSize() const;
  // The characters the text window has room for, for measurements.
  size_t GetWindowCapacity() const;

 private:
  bool Canceled() const;

  struct State;
  size_t m_chunkBytes;
  std::unique_ptr<State> m_state;
};
