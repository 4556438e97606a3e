#include "foundation/RXMLFileSink.h"

#include "foundation/RStringUtils.h"

bool RXMLFileSink::Open(const std::u16string& path) {
  Discard();
  // The system path as RFile forms it: UTF-8, '\\' read as a separator.
  std::string target = RStringUtils::ToUTF8(path);
  for (char& c : target) {
    if (c == '\\') c = '/';
  }
  // The rules of a replacing write: never over a folder or a read-only
  // file; the old file stays until the new one is complete.
  Platform::FileInfo info;
  if (Platform::GetFileInfo(target, info) && (info.isFolder || info.readOnly)) return false;
  m_unsynced = 0;
  m_ok = m_file.Open(target);
  if (m_ok) m_buffer.reserve(kBlock);
  return m_ok;
}

bool RXMLFileSink::Flush() {
  if (m_ok && !m_buffer.empty()) {
    m_ok = m_file.Write(m_buffer.data(), m_buffer.size());
    // The disk writes while the rest is made; the commit's flush waits for
    // the tail only.
    m_unsynced += m_buffer.size();
    if (m_ok && m_unsynced >= kWriteBackBytes) {
      m_file.StartWriteBack();
      m_unsynced = 0;
    }
  }
  m_buffer.clear();
  return m_ok;
}

bool RXMLFileSink::Commit() {
  const bool committed = Flush() && m_file.Commit(true);
  m_ok = false;
  if (!committed) m_file.Discard();
  return committed;
}

void RXMLFileSink::Discard() {
  m_file.Discard();
  m_buffer.clear();
  m_ok = false;
}
