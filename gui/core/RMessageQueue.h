#pragma once
// RMessageQueue, the queue of posted messages: first in, first out. Each
// message is one record written straight into large blocks of memory: a
// head of fixed size (target, sender, their serials, the id and what each
// of the handler's two data pointers is), numbers and points kept in the
// head, and the characters of its texts right after it. So a post of the
// common payloads (ids, raw pointers, numbers, points, texts of up to
// kInlineChars characters together) allocates nothing, and a pass reads
// its messages in one sweep through memory. Any other message (one with a
// text format, or longer texts) is kept whole as an RInputMessage that its
// record owns.
//
// A taken record stays where it lies, and its handler's data pointers
// point into it. Blocks that the reading has passed are reused only once
// the outermost pass has ended, and no post during a pass writes before
// the last record: so neither a handler's posts nor a pass run inside a
// handler overwrite what a handler reads. When a pass ends, the queue
// keeps as many blocks as the busiest moment since the previous pass's end
// needed: a burst posted every frame takes no fresh memory, and a burst's
// blocks go back at the end of a pass after one that needed fewer.
//
// Not locked: the caller holds the app lock for every call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/core/RInput.h"

class RSpriteTextFormat;

// One of a handler's two data pointers as a post gives it and as a record
// keeps it. A post's texts point to the poster's characters; a record's
// point to its own copy, zero-terminated.
struct RMessageData {
  enum Kind : uint8_t {
    kNone,    // delivers null
    kRaw,     // the pointer, passed through
    kText,    // the characters (never empty)
    kInt,     // a copied int32
    kBool,    // a copied bool
    kInt64,   // a copied 8-byte value
    kPoint,   // two copied floats
    kFormat,  // a post's text format, to be copied (never inline)
    kWhole,   // a record's whole message (the first data only)
  };
  union Value {
    void* raw;
    const char16_t* text;
    int32_t i32;
    bool flag;
    int64_t i64;
    float point[2];
  };

  static RMessageData Raw(void* p);
  // Empty texts deliver null, as kNone.
  static RMessageData Text(const char16_t* chars, size_t length);
  static RMessageData Int(int32_t value);
  static RMessageData Bool(bool value);
  static RMessageData Int64(int64_t value);
  static RMessageData Point(float x, float y);
  static RMessageData Format(const RSpriteTextFormat& format);

  // The pointer the handler receives (of an inline record's data).
  void* Delivered() {
    if (kind == kNone) return nullptr;
    return kind == kRaw || kind == kText ? value.raw : &value;
  }

  Kind kind = kNone;
  uint32_t length = 0;  // kText: characters, the added zero not counted
  Value value{};
};

// A message as a post hands it to the queue; nothing in it is owned.
struct RPostedMessage {
  RInput* target = nullptr;
  int32_t id = 0;
  RGUIControl* sender = nullptr;
  RMessageData data[2];
};

class RMessageQueue {
 public:
  static constexpr size_t kBlockBytes = 64 * 1024;
  // The most characters of a record's texts together kept inline.
  static constexpr size_t kInlineChars = 1024;

  // A record's head, followed by its texts' characters.
  struct Record {
    RInput* target;
    RGUIControl* sender;
    // Registration serials of target and sender at the post (0 = none).
    uint64_t targetSerial;
    uint64_t senderSerial;
    int32_t id;
    uint32_t bytes;  // head and texts, to the next record
    RMessageData data[2];

    RInputMessage* Whole() const {
      return data[0].kind == RMessageData::kWhole ? static_cast<RInputMessage*>(data[0].value.raw)
                                                  : nullptr;
    }
  };

  RMessageQueue() = default;
  ~RMessageQueue();
  RMessageQueue(const RMessageQueue&) = delete;
  RMessageQueue& operator=(const RMessageQueue&) = delete;

  // Whether the post can be kept inline; otherwise MakeWhole makes what
  // the queue keeps (outside the lock, so the copies are made there).
  static bool FitsInline(const RPostedMessage& post);
  static std::unique_ptr<RInputMessage> MakeWhole(const RPostedMessage& post);

  bool Empty() const { return m_count == 0; }
  size_t Size() const { return m_count; }
  // Blocks held, spares included.
  size_t BlockCount() const { return m_blocks.size() - m_first + m_retired.size() + m_spares.size(); }

  // Appends the post, with the whole message when it does not fit inline.
  void PushBack(const RPostedMessage& post, uint64_t targetSerial, uint64_t senderSerial,
                std::unique_ptr<RInputMessage> whole);

  // Takes are made inside a pass; the records taken stay readable until the
  // outermost pass ends. Passes may nest.
  void BeginPass() { ++m_passDepth; }
  void EndPass();
  // The oldest record, out of the queue. The queue must not be empty. Its
  // whole message, if any, passes to the caller.
  Record& TakeFront(std::unique_ptr<RInputMessage>& whole);

  // Whether any waiting record, oldest first, answers true.
  template <typename Test>
  bool Any(Test test) const {
    size_t b = m_first;
    size_t offset = m_readOffset;
    for (size_t i = 0; i < m_count; ++i) {
      while (offset == m_blocks[b]->used) {
        ++b;
        offset = 0;
      }
      const Record& record = *RecordAt(m_blocks[b], offset);
      if (test(record)) return true;
      offset += record.bytes;
    }
    return false;
  }

 private:
  struct Block {
    size_t used;  // bytes of records
    alignas(8) unsigned char bytes[kBlockBytes - 8];
  };
  static constexpr size_t kRecordRoom = sizeof(Block::bytes);

  static Record* RecordAt(Block* block, size_t offset);
  static const Record* RecordAt(const Block* block, size_t offset);
  // A block for the end of the queue: a spare, else a new one.
  Block* NewBlock();
  // The first block has been read to its end.
  void PassFirstBlock();
  size_t BlocksInUse() const { return m_blocks.size() - m_first + m_retired.size(); }

  // The blocks in use are m_blocks[m_first..]; the entries before m_first
  // are gone and are erased once they are as many as the rest.
  std::vector<Block*> m_blocks;
  size_t m_first = 0;
  // The oldest waiting record's place in the first block.
  size_t m_readOffset = 0;
  size_t m_count = 0;
  // Read past during a pass: spares once the outermost pass has ended.
  std::vector<Block*> m_retired;
  std::vector<Block*> m_spares;
  int m_passDepth = 0;
  // The most blocks in use since the last pass ended.
  size_t m_peakBlocks = 0;
};
