#include "foundation/RXMLStreamWriter.h"

#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"

// First form: gathers the tree and saves it whole at Finish.
struct RXMLStreamWriter::State {
  RXMLDocument document;
  std::u16string path;
  JobKey job = nullptr;
  bool declaration = true;
  bool failed = false;
};

RXMLStreamWriter::RXMLStreamWriter() = default;
RXMLStreamWriter::~RXMLStreamWriter() { Abandon(); }

bool RXMLStreamWriter::Begin(const std::u16string& path, const RXMLTag& root, JobKey job,
                             bool writeDeclaration) {
  m_state = std::make_unique<State>();
  m_state->path = path;
  m_state->job = job;
  m_state->declaration = writeDeclaration;
  RXMLTag& target = m_state->document.GetRoot();
  target.SetName(root.GetName());
  for (const auto& entry : root.GetAttributes())
    target.SetAttribute(entry.second.name, entry.second.value);
  return true;
}

bool RXMLStreamWriter::WriteChild(const RXMLTag& child) {
  if (!m_state || m_state->failed) return false;
  m_state->document.GetRoot().AddChild(new RXMLTag(child));
  return true;
}

bool RXMLStreamWriter::Finish() {
  if (!m_state || m_state->failed) return false;
  const bool saved =
      m_state->document.SaveFile(m_state->path, m_state->job, m_state->declaration);
  m_state.reset();
  return saved;
}

void RXMLStreamWriter::Abandon() { m_state.reset(); }
