#include "foundation/RXMLStreamReader.h"

#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"

// First form: loads the whole file and hands its children out one by one.
struct RXMLStreamReader::State {
  RXMLDocument document;
  RXMLTag root;
  uint32_t next = 0;
  uint64_t size = 0;
};

RXMLStreamReader::RXMLStreamReader() : m_state(std::make_unique<State>()) {}
RXMLStreamReader::~RXMLStreamReader() = default;

bool RXMLStreamReader::Open(const std::u16string& path, JobKey job) {
  m_state = std::make_unique<State>();
  if (!m_state->document.LoadFile(path, job)) return false;
  const RXMLTag& loaded = m_state->document.GetRoot();
  m_state->root.SetName(loaded.GetName());
  for (const auto& entry : loaded.GetAttributes())
    m_state->root.SetAttribute(entry.second.name, entry.second.value);
  m_state->size = m_state->document.GetSource().size();
  return true;
}

const RXMLTag& RXMLStreamReader::GetRoot() const { return m_state->root; }

int RXMLStreamReader::Next(RXMLTag& child) {
  const RXMLTag& loaded = m_state->document.GetRoot();
  if (m_state->next >= loaded.GetChildCount()) return 0;
  child = *loaded.GetChildAt(m_state->next++);
  return 1;
}

uint64_t RXMLStreamReader::GetBytesRead() const {
  const RXMLTag& loaded = m_state->document.GetRoot();
  const uint32_t count = loaded.GetChildCount();
  return count == 0 ? m_state->size : m_state->size * m_state->next / count;
}

uint64_t RXMLStreamReader::GetFileSize() const { return m_state->size; }
