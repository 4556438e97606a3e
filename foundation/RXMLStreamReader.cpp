#include "foundation/RXMLStreamReader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLReader.h"
#include "foundation/RXMLTag.h"

namespace {

// RXMLDocument::Parse drops these markers from the whole text, in this
// order, when it holds the first of them anywhere.
constexpr std::array<std::u16string_view, 4> kDataMarkers = {u"&lt;![CDATA[", u"]]&gt;",
                                                             u"<[CDATA[", u"]]>"};
// Text held back while it is not known whether the markers go: a marker
// that the removal of a later one completes starts at most this far back.
constexpr size_t kMarkerHold = 32;

// One pass of the marker removal over text that arrives in chunks: the
// same as removing every occurrence from the whole text, left to right.
class MarkerRemoval {
 public:
  explicit MarkerRemoval(std::u16string_view marker) : m_marker(marker) {}

  void Process(std::u16string_view text, bool last, std::u16string& out) {
    m_held.append(text);
    size_t from = 0;
    for (size_t at = m_held.find(m_marker); at != std::u16string::npos;
         at = m_held.find(m_marker, from)) {
      out.append(m_held, from, at - from);
      from = at + m_marker.size();
    }
    // A marker may begin in the last characters and end in the next span.
    size_t keep = last ? 0 : std::min(m_marker.size() - 1, m_held.size() - from);
    out.append(m_held, from, m_held.size() - from - keep);
    m_held.erase(0, m_held.size() - keep);
  }

 private:
  std::u16string_view m_marker;
  std::u16string m_held;
};

// An allocator that leaves the elements a vector grows by unset: the
// bytes read from a file are written by the read at once, and zeroing a
// chunk first would cost a pass over it for every chunk of the file.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using Bytes = std::vector<char, UnsetAllocator<char>>;

// Drops the first `count` bytes.
void Drop(Bytes& bytes, size_t count) {
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// The text of a file, decoded a chunk at a time into the same characters
// RXMLDocument::LoadFile gives for the whole file. Two things of the whole
// text are decided the first time they matter, by a look at the rest of
// the file: whether it is valid UTF-8 (which makes it normalised), and
// whether the markers above go.
class TextFeed : public RXMLReader::Source {
 public:
  enum class Decision { kOpen, kYes, kNo };

  explicit TextFeed(size_t chunkBytes) : m_chunk(chunkBytes) {}

  bool Open(const std::u16string& path) {
    if (!RFile::OpenInputStream(m_stream, path)) return false;
    m_path = path;
    m_stream.seekg(0, std::ios::end);
    const std::streamoff size = m_stream.tellg();
    m_stream.seekg(0, std::ios::beg);
    if (size < 0 || !m_stream) return false;
    m_size = static_cast<uint64_t>(size);
    return true;
  }

  uint64_t GetSize() const { return m_size; }
  // The bytes read from the file and decoded.
  uint64_t GetDecoded() const { return m_offset - m_bytes.size(); }

  bool More(std::u16string& window, size_t& base, size_t keep) override {
    if (keep > base) {
      window.erase(0, std::min(keep - base, window.size()));
      base = keep;
      // A large element made the window large; the next ones are small.
      if (window.capacity() > 4 * (window.size() + m_chunk)) {
        std::u16string smaller;
        smaller.reserve(window.size() + 2 * m_chunk);
        smaller = window;
        window.swap(smaller);
      }
    }
    const size_t before = window.size();
    while (window.size() == before) {
      if (m_finished || !Step(window)) return false;
    }
    return true;
  }

  // Looked for in the bytes not yet decoded and the rest of the file:
  // ASCII blanks and '<' decode to the same units in either form. A '<'
  // before a byte past ASCII could join a combining mark in the normal
  // form, and one before '[' could start a marker that goes: unsure.
  bool BlankToBracket() override {
    if (m_finished || m_markers == Decision::kYes) return false;
    if (m_markers == Decision::kOpen && !IsXMLWhitespace(m_held.data(), m_held.size()))
      return false;
    std::ifstream stream;
    if (!OpenAt(stream)) return false;
    Bytes bytes = m_bytes;
    bool eof = m_eof;
    uint64_t offset = m_offset;
    size_t at = 0;
    while (true) {
      // A stop after the bytes for the library's scan; a NUL among them is
      // no blank either.
      bytes.push_back('\0');
      at += std::strspn(bytes.data() + at, " \t\r\n");
      bytes.pop_back();
      if (at + 1 < bytes.size()) {
        const auto next = static_cast<unsigned char>(bytes[at + 1]);
        return bytes[at] == '<' && next < 0x80 && next != '[';
      }
      if (eof) return false;
      Drop(bytes, at);
      at = 0;
      if (!ReadChunk(stream, bytes, eof, offset)) return false;
    }
  }

 private:
  // Reads a chunk and appends what it decodes to; false on a read error.
  bool Step(std::u16string& out) {
    if (!m_eof && !ReadChunk(m_stream, m_bytes, m_eof, m_offset)) return false;
    if (m_markers != Decision::kYes) return StepInPlace(out);
    std::u16string& text = m_decoded;
    text.clear();
    if (!Decode(text)) return false;
    const bool last = m_eof && m_bytes.empty();
    if (!Filter(text, last, out)) return false;
    m_finished = last;
    return true;
  }

  // Step's usual case: the chunk decodes straight behind what is held at
  // the end of out, with no copy between; when that shows a bracket where
  // a marker could start, the decoded text takes Filter's way instead.
  bool StepInPlace(std::u16string& out) {
    const size_t start = out.size();
    const size_t held = m_markers == Decision::kOpen ? m_held.size() : 0;
    if (held > 0) out.append(m_held);
    // Markers hold brackets, which are ASCII, and decoding makes no bracket
    // of other bytes: the bytes are searched before they are decoded, twice
    // as many a step as decoded text (a bracket in a tail left undecoded
    // only sends the chunk the general way).
    const bool bracketBytes = m_markers == Decision::kOpen && HasBracketByte(m_bytes);
    if (!Decode(out)) {
      out.resize(start);
      return false;
    }
    const bool last = m_eof && m_bytes.empty();
    if (m_markers == Decision::kNo) {
      m_finished = last;
      return true;
    }
    const size_t searchFrom = held >= kMarkerHold ? held - kMarkerHold : 0;
    if (bracketBytes || HasBracket(out, start + searchFrom, start + held)) {
      m_decoded.assign(out, start + held, std::u16string::npos);
      out.resize(start);
      if (!Filter(m_decoded, last, out)) return false;
      m_finished = last;
      return true;
    }
    const size_t total = out.size() - start;
    const size_t emit = total - (last ? 0 : std::min(kMarkerHold, total));
    m_held.assign(out, start + emit, std::u16string::npos);
    out.resize(start + emit);
    m_finished = last;
    return true;
  }

  bool ReadChunk(std::ifstream& stream, Bytes& bytes, bool& eof, uint64_t& offset) {
    const size_t start = bytes.size();
    bytes.resize(start + m_chunk);
    stream.read(bytes.data() + start, static_cast<std::streamsize>(m_chunk));
    const auto got = static_cast<size_t>(stream.gcount());
    bytes.resize(start + got);
    offset += got;
    if (got < m_chunk) {
      if (!stream.eof()) return false;
      eof = true;
    }
    return true;
  }

  bool Decode(std::u16string& text) {
    while (true) {
      const RStringUtils::UTF8Span span = RStringUtils::ScanUTF8Span(
          m_bytes.data(), m_bytes.size(), m_eof, m_valid != Decision::kNo);
      const bool invalid = span.invalid < m_bytes.size();
      if (m_valid == Decision::kOpen && span.normalisable) {
        // Nothing decoded so far would change in either form.
        if (!SurveyValidity()) return false;
        continue;
      }
      if (m_valid != Decision::kNo && invalid) {
        // Open: no character yet that the two forms give differently. Yes:
        // the file changed since it was looked at.
        m_valid = Decision::kNo;
        continue;
      }
      RStringUtils::AppendUTF16Span(m_bytes.data(), span.stable, m_valid != Decision::kNo, text);
      Drop(m_bytes, span.stable);
      return true;
    }
  }

  // Whether the bytes not yet decoded and the rest of the file are valid.
  bool SurveyValidity() {
    std::ifstream stream;
    if (!OpenAt(stream)) return false;
    Bytes bytes = m_bytes;
    bool eof = m_eof;
    uint64_t offset = m_offset;
    while (true) {
      const RStringUtils::UTF8Span span =
          RStringUtils::ScanUTF8Span(bytes.data(), bytes.size(), eof, false);
      if (span.invalid < bytes.size()) {
        m_valid = Decision::kNo;
        return true;
      }
      if (eof) break;
      Drop(bytes, span.stable);
      if (!ReadChunk(stream, bytes, eof, offset)) return false;
    }
    m_valid = Decision::kYes;
    return true;
  }

  bool OpenAt(std::ifstream& stream) const {
    if (!RFile::OpenInputStream(stream, m_path)) return false;
    stream.seekg(static_cast<std::streamoff>(m_offset), std::ios::beg);
    return static_cast<bool>(stream);
  }

  // Passes decoded text on, with the markers removed when they go; false
  // when the rest of the file could not be read.
  bool Filter(const std::u16string& text, bool last, std::u16string& out) {
    if (m_markers == Decision::kNo) {
      out.append(text);
      return true;
    }
    if (m_markers == Decision::kOpen) {
      const size_t searchFrom = m_held.size() >= kMarkerHold ? m_held.size() - kMarkerHold : 0;
      const bool bracket = HasBracket(m_held, searchFrom) || HasBracket(text, 0);
      if (!bracket) {
        // The common case, passed on without first copying the chunk into
        // what is held: the same text goes out, the same tail stays.
        const size_t total = m_held.size() + text.size();
        const size_t emit = total - (last ? 0 : std::min(kMarkerHold, total));
        const size_t fromHeld = std::min(emit, m_held.size());
        out.append(m_held, 0, fromHeld);
        out.append(text, 0, emit - fromHeld);
        m_held.erase(0, fromHeld);
        m_held.append(text, emit - fromHeld, std::u16string::npos);
        return true;
      }
      m_held.append(text);
      if (Holds(m_held, kDataMarkers[0], searchFrom)) {
        m_markers = Decision::kYes;
      } else if (Holds(m_held, kDataMarkers[1], searchFrom) ||
                 Holds(m_held, kDataMarkers[2], searchFrom) ||
                 Holds(m_held, kDataMarkers[3], searchFrom)) {
        bool found = false;
        if (!SurveyMarkers(found)) return false;
        m_markers = found ? Decision::kYes : Decision::kNo;
      } else {
        const size_t keep = last ? 0 : std::min(kMarkerHold, m_held.size());
        out.append(m_held, 0, m_held.size() - keep);
        m_held.erase(0, m_held.size() - keep);
        return true;
      }
      // What was held goes on as the decision says.
      std::u16string held;
      held.swap(m_held);
      return Filter(held, last, out);
    }
    std::u16string* in = &m_stage[0];
    in->assign(text);
    for (size_t i = 0; i < m_removals.size(); ++i) {
      std::u16string& next = i + 1 < m_removals.size() ? m_stage[(i + 1) % 2] : out;
      if (&next != &out) next.clear();
      m_removals[i].Process(*in, last, next);
      in = &next;
    }
    return true;
  }

  // Every marker holds a bracket, and map text seldom does: one quick pass
  // in place of four searches.
  static bool HasBracket(const std::u16string& text, size_t from,
                         size_t to = std::u16string::npos) {
    to = std::min(to, text.size());
    if (from >= to) return false;
    const char16_t* const end = text.data() + to;
    return RStringUtils::FindEither(text.data() + from, end, u'[', u']') != end;
  }

  static bool HasBracketByte(const Bytes& bytes) {
    if (bytes.empty()) return false;
    return std::memchr(bytes.data(), '[', bytes.size()) != nullptr ||
           std::memchr(bytes.data(), ']', bytes.size()) != nullptr;
  }

  static bool Holds(const std::u16string& text, std::u16string_view marker, size_t from) {
    return text.find(marker, from) != std::u16string::npos;
  }

  // Whether the first marker stands in the rest of the text: in what is held
  // (which lacks it), across its end, or in the rest of the file.
  bool SurveyMarkers(bool& found) {
    if (m_valid == Decision::kOpen && !SurveyValidity()) return false;
    TextFeed rest(m_chunk);
    if (!OpenAt(rest.m_stream)) return false;
    rest.m_path = m_path;
    rest.m_bytes = m_bytes;
    rest.m_eof = m_eof;
    rest.m_offset = m_offset;
    rest.m_valid = m_valid;
    rest.m_markers = Decision::kNo;
    const std::u16string_view marker = kDataMarkers[0];
    std::u16string text = m_held.substr(m_held.size() - std::min(m_held.size(), marker.size()));
    found = Holds(text, marker, 0);
    while (!found && !rest.m_finished) {
      const size_t searchFrom = text.size() >= marker.size() ? text.size() - marker.size() : 0;
      if (!rest.Step(text)) return false;
      found = Holds(text, marker, searchFrom);
      text.erase(0, text.size() - std::min(text.size(), marker.size()));
    }
    return true;
  }

  size_t m_chunk;
  std::u16string m_path;
  std::ifstream m_stream;
  uint64_t m_size = 0;
  uint64_t m_offset = 0;  // bytes read from the file
  bool m_eof = false;
  bool m_finished = false;
  // Read and not yet decoded: at most a chunk and a character's start.
  Bytes m_bytes;
  std::u16string m_decoded;
  Decision m_valid = Decision::kOpen;
  Decision m_markers = Decision::kOpen;
  std::u16string m_held;
  std::array<std::u16string, 2> m_stage;
  std::array<MarkerRemoval, 4> m_removals = {MarkerRemoval(kDataMarkers[0]),
                                             MarkerRemoval(kDataMarkers[1]),
                                             MarkerRemoval(kDataMarkers[2]),
                                             MarkerRemoval(kDataMarkers[3])};
};

}  // namespace

struct RXMLStreamReader::State {
  explicit State(size_t chunkBytes, JobKey key)
      : feed(chunkBytes), reader(window, nullptr, true, &feed, false), job(key) {}

  TextFeed feed;
  std::u16string window;
  RXMLReader reader;
  RXMLTag root;
  std::u16string rootStart;
  JobKey job = nullptr;
  int status = -1;
};

RXMLStreamReader::RXMLStreamReader(size_t chunkBytes)
    : m_chunkBytes(std::max<size_t>(chunkBytes, 1)), m_state(std::make_unique<State>(1, nullptr)) {}
RXMLStreamReader::~RXMLStreamReader() = default;

bool RXMLStreamReader::Open(const std::u16string& path, JobKey job) {
  m_state = std::make_unique<State>(m_chunkBytes, job);
  State& state = *m_state;
  bool opened = false;
  for (int i = 0; i < RXMLDocument::kFileTries && !opened; ++i) {
    opened = state.feed.Open(path);
    if (!opened) RDevice::Sleep(RXMLDocument::kFileRetryPauseMs);  // tests replace the pause
  }
  if (!opened || Canceled()) return false;
  const int start = state.reader.ReadElementStart(state.root, state.rootStart);
  if (start < 0) return false;
  state.status = start;
  return true;
}

const RXMLTag& RXMLStreamReader::GetRoot() const { return m_state->root; }

int RXMLStreamReader::Next(RXMLTag& child) {
  State& state = *m_state;
  if (state.status != 1) return state.status;
  state.reader.Recycle(child);
  if (Canceled()) return state.status = -1;
  state.reader.KeepFromHere();
  state.status = state.reader.ReadElementChild(state.rootStart, child, 1);
  if (state.status == 0) return 0;
  return state.status;
}

uint64_t RXMLStreamReader::GetBytesRead() const {
  if (m_state->status == 0) return m_state->feed.GetSize();
  return std::min(m_state->feed.GetDecoded(), m_state->feed.GetSize());
}

uint64_t RXMLStreamReader::GetFileSize() const { return m_state->feed.GetSize(); }

size_t RXMLStreamReader::GetWindowCapacity() const { return m_state->window.capacity(); }

bool RXMLStreamReader::Canceled() const {
  return m_state->job != nullptr && RProcessInterface::IsCanceled(m_state->job);
}
