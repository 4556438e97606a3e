/*
 * Keeps posted messages first in, first out in a chain of memory blocks, each record followed
 * directly by its texts. A post that cannot be stored that way is first copied into a heap
 * RInputMessage, which its record then owns. PushBack writes at the end of the last block and
 * TakeFront reads from the first. Blocks read to their end are held back while a pass is open, so
 * records already taken stay readable, and EndPass then recycles or deletes them. Nothing here
 * locks: RInput holds the application lock around pushes and passes.
 */
#include "gui/core/RMessageQueue.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <string>

#include "render/RSpriteTextFormat.h"

namespace {

// The fewest blocks the queue keeps after a pass (some 256 KiB), so a
// frame's few posts never go to the heap.
constexpr size_t kKeptBlocks = 4;

size_t TextChars(const RMessageData& data) {
  return data.kind == RMessageData::kText ? data.length + 1 : 0;
}

// A record's payload fields of one group, so the two groups are filled
// by the same code.
struct Group {
  void* RInputMessage::*raw;
  std::u16string RInputMessage::*text;
  int32_t* RInputMessage::*i32;
  bool* RInputMessage::*flag;
  int64_t* RInputMessage::*i64;
  float* RInputMessage::*point;
};

constexpr Group kGroups[2] = {
    {&RInputMessage::pData1, &RInputMessage::sText1, &RInputMessage::pInt1,
     &RInputMessage::pBool1, &RInputMessage::pInt64First, &RInputMessage::pPoint1},
    {&RInputMessage::pData2, &RInputMessage::sText2, &RInputMessage::pInt2,
     &RInputMessage::pBool2, &RInputMessage::pInt64Second, &RInputMessage::pPoint2},
};

void Fill(RInputMessage& m, const RMessageData& d, const Group& g) {
  switch (d.kind) {
    case RMessageData::kNone:
    case RMessageData::kWhole:
      break;
    case RMessageData::kRaw:
      // Only the pointer is kept; RInputMessage::Clear does not free it, unlike the payloads
      // allocated below.
      m.*g.raw = d.value.raw;
      break;
    case RMessageData::kText:
      (m.*g.text).assign(d.value.text, d.length);
      break;
    case RMessageData::kInt:
      m.*g.i32 = new int32_t(d.value.i32);
      break;
    case RMessageData::kBool:
      m.*g.flag = new bool(d.value.flag);
      break;
    case RMessageData::kInt64:
      m.*g.i64 = new int64_t(d.value.i64);
      break;
    case RMessageData::kPoint:
      // Must be an array new, because RInputMessage frees points with delete[].
      m.*g.point = new float[2]{d.value.point[0], d.value.point[1]};
      break;
    case RMessageData::kFormat:
      // Only the second group has a format.
      m.pTextFormat = new RSpriteTextFormat(*static_cast<const RSpriteTextFormat*>(d.value.raw));
      break;
  }
}

}  // namespace

RMessageData RMessageData::Raw(void* p) {
  RMessageData d;
  d.kind = kRaw;
  d.value.raw = p;
  return d;
}

// Borrows the characters: they must stay valid until PushBack or MakeWhole copies them. An empty
// text becomes kNone.
RMessageData RMessageData::Text(const char16_t* chars, size_t length) {
  RMessageData d;
  if (length == 0) return d;
  d.kind = kText;
  d.length = static_cast<uint32_t>(length);
  d.value.text = chars;
  return d;
}

RMessageData RMessageData::Int(int32_t value) {
  RMessageData d;
  d.kind = kInt;
  d.value.i32 = value;
  return d;
}

RMessageData RMessageData::Bool(bool value) {
  RMessageData d;
  d.kind = kBool;
  d.value.flag = value;
  return d;
}

RMessageData RMessageData::Int64(int64_t value) {
  RMessageData d;
  d.kind = kInt64;
  d.value.i64 = value;
  return d;
}

RMessageData RMessageData::Point(float x, float y) {
  RMessageData d;
  d.kind = kPoint;
  d.value.point[0] = x;
  d.value.point[1] = y;
  return d;
}

// Keeps just the address, so the format must outlive the post until MakeWhole copies it. The
// const_cast only fits the shared field; Fill reads it as const.
RMessageData RMessageData::Format(const RSpriteTextFormat& format) {
  RMessageData d;
  d.kind = kFormat;
  d.value.raw = const_cast<RSpriteTextFormat*>(&format);
  return d;
}

bool RMessageQueue::FitsInline(const RPostedMessage& post) {
  for (const RMessageData& d : post.data) {
    if (d.kind == RMessageData::kFormat) return false;
  }
  // Widened before adding, as two 32-bit lengths of 0x80000000 would otherwise wrap to 0 and seem
  // to fit.
  return size_t{post.data[0].length} + post.data[1].length <= kInlineChars;
}

std::unique_ptr<RInputMessage> RMessageQueue::MakeWhole(const RPostedMessage& post) {
  auto whole = std::make_unique<RInputMessage>();
  for (int g = 0; g < 2; ++g) Fill(*whole, post.data[g], kGroups[g]);
  return whole;
}

RMessageQueue::~RMessageQueue() {
  // Each TakeFront frees the message left here by the one before; the last goes with the scope.
  std::unique_ptr<RInputMessage> whole;
  while (!Empty()) TakeFront(whole);
  // Entries before m_first were already handed to m_retired or m_spares, so starting at 0 would
  // delete them twice.
  for (size_t b = m_first; b < m_blocks.size(); ++b) delete m_blocks[b];
  for (Block* block : m_retired) delete block;
  for (Block* block : m_spares) delete block;
}

RMessageQueue::Record* RMessageQueue::RecordAt(Block* block, size_t offset) {
  return std::launder(reinterpret_cast<Record*>(block->bytes + offset));
}

const RMessageQueue::Record* RMessageQueue::RecordAt(const Block* block, size_t offset) {
  return std::launder(reinterpret_cast<const Record*>(block->bytes + offset));
}

RMessageQueue::Block* RMessageQueue::NewBlock() {
  Block* block;
  if (m_spares.empty()) {
    block = new Block;
  } else {
    block = m_spares.back();
    m_spares.pop_back();
  }
  block->used = 0;
  return block;
}

void RMessageQueue::PushBack(const RPostedMessage& post, uint64_t targetSerial,
                             uint64_t senderSerial, std::unique_ptr<RInputMessage> whole) {
  const size_t chars = whole ? 0 : TextChars(post.data[0]) + TextChars(post.data[1]);
  // Rounded up to 8 so that the next record starts aligned: a text of 5 takes 6 units, 12 bytes,
  // and occupies 16.
  const size_t bytes = (sizeof(Record) + chars * sizeof(char16_t) + 7) & ~size_t{7};
  if (m_blocks.empty() || m_blocks.back()->used + bytes > kRecordRoom) {
    m_blocks.push_back(NewBlock());
    m_peakBlocks = std::max(m_peakBlocks, BlocksInUse());
  }
  Block* block = m_blocks.back();
  Record* record = ::new (static_cast<void*>(block->bytes + block->used))
      Record{post.target, post.sender, targetSerial, senderSerial, post.id,
             static_cast<uint32_t>(bytes), {}};
  if (whole) {
    record->data[0].kind = RMessageData::kWhole;
    record->data[0].value.raw = whole.release();
  } else {
    auto* text = reinterpret_cast<char16_t*>(record + 1);
    for (int g = 0; g < 2; ++g) {
      RMessageData& d = record->data[g];
      d = post.data[g];
      if (d.kind != RMessageData::kText) continue;
      std::memcpy(text, d.value.text, d.length * sizeof(char16_t));
      text[d.length] = 0;
      // Points at the record's own copy, since the poster's buffer may be gone by delivery.
      d.value.text = text;
      text += d.length + 1;
    }
  }
  block->used += bytes;
  ++m_count;
}

// During a pass the block must not become a spare, or a handler's post could overwrite the record
// being handled.
void RMessageQueue::PassFirstBlock() {
  Block* block = m_blocks[m_first++];
  m_readOffset = 0;
  (m_passDepth > 0 ? m_retired : m_spares).push_back(block);
  // Erasing only once the passed entries are at least half keeps the cost per block small: with 5
  // blocks, it happens at m_first 3. It also empties the list when the last block is passed, so
  // back() is never a passed block.
  if (m_first >= m_blocks.size() - m_first) {
    m_blocks.erase(m_blocks.begin(), m_blocks.begin() + static_cast<std::ptrdiff_t>(m_first));
    m_first = 0;
  }
}

RMessageQueue::Record& RMessageQueue::TakeFront(std::unique_ptr<RInputMessage>& whole) {
  assert(m_count != 0);
  while (m_readOffset == m_blocks[m_first]->used) PassFirstBlock();
  Record& record = *RecordAt(m_blocks[m_first], m_readOffset);
  // Advanced before the caller runs a handler, so a nested pass starts at the next record.
  m_readOffset += record.bytes;
  --m_count;
  whole.reset(record.Whole());
  if (whole) record.data[0].kind = RMessageData::kNone;
  return record;
}

void RMessageQueue::EndPass() {
  if (--m_passDepth > 0) return;
  m_spares.insert(m_spares.end(), m_retired.begin(), m_retired.end());
  m_retired.clear();
  // Nobody reads the taken records any more: an emptied queue starts its
  // block again.
  if (m_count == 0 && m_first < m_blocks.size()) {
    m_blocks[m_first]->used = 0;
    m_readOffset = 0;
  }
  const size_t inUse = m_blocks.size() - m_first;
  // With a peak of 10 and 1 block in use, up to 9 spares stay; if the next pass finds no new peak,
  // 3 do.
  const size_t keep = std::max(m_peakBlocks, kKeptBlocks);
  while (!m_spares.empty() && inUse + m_spares.size() > keep) {
    delete m_spares.back();
    m_spares.pop_back();
  }
  m_peakBlocks = inUse;
}
