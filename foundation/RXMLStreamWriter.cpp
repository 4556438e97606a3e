#include "foundation/RXMLStreamWriter.h"

#include <vector>

#include "foundation/RDevice.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLElementWriter.h"
#include "foundation/RXMLFileSink.h"
#include "foundation/RXMLStreamOut.h"
#include "foundation/RXMLTag.h"

struct RXMLStreamWriter::State {
  RXMLFileSink sink;
  // The root's start tag: name, attributes and text, never children.
  RXMLTag root;
  JobKey job = nullptr;
  // It reports no progress (the number of elements to come is not known
  // here; the caller reports its own), but looks at the cancel request
  // inside large elements too.
  RXMLElementWriter<RXMLFileSink> writer;
  // Children written without tags, and where the one begun last started.
  RXMLStreamOut out;
  size_t childStart = 0;
  bool childStartsList = false;
  bool childWritten = false;
  bool failed = false;

  explicit State(JobKey key)
      : job(key), writer(sink, key, true, u"", 0), out(sink.Buffer()) {}
  bool Canceled() const { return job != nullptr && RProcessInterface::IsCanceled(job); }
};

RXMLStreamWriter::RXMLStreamWriter() = default;
RXMLStreamWriter::~RXMLStreamWriter() { Abandon(); }

bool RXMLStreamWriter::Begin(const std::u16string& path, const RXMLTag& root, JobKey job,
                             bool writeDeclaration) {
  Abandon();
  auto state = std::make_unique<State>(job);
  // The same tries as RXMLDocument::SaveFile, which retries a whole save;
  // here only the opening can be tried again.
  bool opened = false;
  for (int i = 0; i < RXMLDocument::kFileTries && !opened; ++i) {
    opened = state->sink.Open(path);
    if (!opened) RDevice::Sleep(RXMLDocument::kFileRetryPauseMs);
  }
  if (!opened) return false;
  state->root.SetName(root.GetName());
  // Keys as they are: the writer's order is that of the keys.
  std::vector<RXMLTag::AttributeMap::value_type> attributes;
  attributes.reserve(root.GetAttributes().size());
  for (const auto& entry : root.GetAttributes()) attributes.emplace_back(entry.first, entry.second);
  state->root.SetAttributes(std::move(attributes));
  state->root.SetValue(root.GetValue());
  state->root.SetEscape(root.GetEscape());

  if (writeDeclaration) {
    // The declaration a new document writes.
    RXMLText::Put(state->sink.Buffer(), RXMLDocument().GetDeclaration());
    RXMLText::PutAscii(state->sink.Buffer(), "\r\n");
  }
  if (!state->writer.StartTag(state->root)) return false;
  state->writer.Text(state->root);
  m_state = std::move(state);
  return true;
}

bool RXMLStreamWriter::WriteChild(const RXMLTag& child) {
  if (!m_state) return false;
  State& state = *m_state;
  if (state.failed || state.Canceled()) return Fail();
  if (!state.childWritten) {
    state.writer.BeforeChildren(state.root);
    state.childWritten = true;
  }
  if (!state.writer.Element(child)) return Fail();
  return true;
}

RXMLOut* RXMLStreamWriter::BeginChild() {
  if (!m_state) return nullptr;
  State& state = *m_state;
  if (state.failed || state.Canceled()) {
    Fail();
    return nullptr;
  }
  state.childStart = state.sink.Buffer().size();
  state.childStartsList = !state.childWritten;
  if (!state.childWritten) {
    state.writer.BeforeChildren(state.root);
    state.childWritten = true;
  }
  return &state.out;
}

bool RXMLStreamWriter::EndChild(bool keep) {
  if (!m_state) return false;
  State& state = *m_state;
  if (state.failed || state.out.Failed() || !state.out.Idle()) return Fail();
  if (!keep) {
    // The text of the dropped child never reaches the file; nor does the
    // line break before a first child that did not come.
    state.sink.Buffer().resize(state.childStart);
    if (state.childStartsList) state.childWritten = false;
    return true;
  }
  state.sink.FlushIfFull();
  return true;
}

bool RXMLStreamWriter::Finish() {
  if (!m_state) return false;
  State& state = *m_state;
  if (state.failed || state.Canceled()) return Fail();
  state.writer.EndTag(state.root);
  const bool committed = state.sink.Commit();
  m_state.reset();
  return committed;
}

void RXMLStreamWriter::Abandon() { m_state.reset(); }

bool RXMLStreamWriter::Fail() {
  // The old file stays: the temporary one goes at once.
  m_state->sink.Discard();
  m_state->failed = true;
  return false;
}
