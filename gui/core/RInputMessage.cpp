#include <algorithm>
#include <utility>

#include "gui/core/RInput.h"
#include "render/RSpriteTextFormat.h"

namespace {

// One owned payload made to match the source's: assigned in place when both
// have one, made when only the source has one, freed when the source has
// none.
template <typename T>
void CopyOwned(T*& into, const T* from) {
  if (!from) {
    delete into;
    into = nullptr;
  } else if (into) {
    *into = *from;
  } else {
    into = new T(*from);
  }
}

// The same for the fixed-size arrays (points, 16-byte values).
template <typename T, size_t N>
void CopyOwnedArray(T*& into, const T* from) {
  if (!from) {
    delete[] into;
    into = nullptr;
    return;
  }
  if (!into) into = new T[N];
  std::copy(from, from + N, into);
}

// The fields that are not owned: copied as they are.
void CopyPlainFields(RInputMessage& into, const RInputMessage& from) {
  into.pTarget = from.pTarget;
  into.iId = from.iId;
  into.pSender = from.pSender;
  into.pData1 = from.pData1;
  into.pData2 = from.pData2;
  into.uTargetSerial = from.uTargetSerial;
  into.uSenderSerial = from.uSenderSerial;
}

template <typename T>
void Free(T*& p) {
  delete p;
  p = nullptr;
}

template <typename T>
void FreeArray(T*& p) {
  delete[] p;
  p = nullptr;
}

}  // namespace

void RInputMessage::Assign(const RInputMessage& other) {
  if (this == &other) return;
  CopyPlainFields(*this, other);
  sText1 = other.sText1;
  sText2 = other.sText2;
  CopyOwned(pInt1, other.pInt1);
  CopyOwned(pInt2, other.pInt2);
  CopyOwned(pBool1, other.pBool1);
  CopyOwned(pBool2, other.pBool2);
  CopyOwned(pInt64First, other.pInt64First);
  CopyOwned(pInt64Second, other.pInt64Second);
  CopyOwnedArray<float, 2>(pPoint1, other.pPoint1);
  CopyOwnedArray<float, 2>(pPoint2, other.pPoint2);
  CopyOwnedArray<uint8_t, 16>(pQuad1, other.pQuad1);
  CopyOwnedArray<uint8_t, 16>(pQuad2, other.pQuad2);
  CopyOwned(pTextList, other.pTextList);
  CopyOwned(pFileTask, other.pFileTask);
  CopyOwned(pTextFormat, other.pTextFormat);
}

void RInputMessage::Clear() {
  Free(pInt1);
  Free(pInt2);
  Free(pBool1);
  Free(pBool2);
  Free(pInt64First);
  Free(pInt64Second);
  FreeArray(pPoint1);
  FreeArray(pPoint2);
  FreeArray(pQuad1);
  FreeArray(pQuad2);
  Free(pTextList);
  Free(pFileTask);
  Free(pTextFormat);
  sText1.clear();
  sText2.clear();
}

// Built straight from the source's fields: a new message has nothing to
// free first, and the queue moves every message it delivers.
RInputMessage::RInputMessage(RInputMessage&& other) noexcept
    : pTarget(other.pTarget),
      iId(other.iId),
      pSender(other.pSender),
      pData1(other.pData1),
      pData2(other.pData2),
      pInt1(std::exchange(other.pInt1, nullptr)),
      pInt2(std::exchange(other.pInt2, nullptr)),
      sText1(std::move(other.sText1)),
      sText2(std::move(other.sText2)),
      pBool1(std::exchange(other.pBool1, nullptr)),
      pBool2(std::exchange(other.pBool2, nullptr)),
      pInt64First(std::exchange(other.pInt64First, nullptr)),
      pInt64Second(std::exchange(other.pInt64Second, nullptr)),
      pPoint1(std::exchange(other.pPoint1, nullptr)),
      pPoint2(std::exchange(other.pPoint2, nullptr)),
      pQuad1(std::exchange(other.pQuad1, nullptr)),
      pQuad2(std::exchange(other.pQuad2, nullptr)),
      pTextList(std::exchange(other.pTextList, nullptr)),
      pFileTask(std::exchange(other.pFileTask, nullptr)),
      pTextFormat(std::exchange(other.pTextFormat, nullptr)),
      uTargetSerial(other.uTargetSerial),
      uSenderSerial(other.uSenderSerial) {
  other.sText1.clear();
  other.sText2.clear();
}

RInputMessage& RInputMessage::operator=(RInputMessage&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  CopyPlainFields(*this, other);
  sText1 = std::move(other.sText1);
  sText2 = std::move(other.sText2);
  // The source keeps no payload, so its destructor frees nothing of ours.
  pInt1 = std::exchange(other.pInt1, nullptr);
  pInt2 = std::exchange(other.pInt2, nullptr);
  pBool1 = std::exchange(other.pBool1, nullptr);
  pBool2 = std::exchange(other.pBool2, nullptr);
  pInt64First = std::exchange(other.pInt64First, nullptr);
  pInt64Second = std::exchange(other.pInt64Second, nullptr);
  pPoint1 = std::exchange(other.pPoint1, nullptr);
  pPoint2 = std::exchange(other.pPoint2, nullptr);
  pQuad1 = std::exchange(other.pQuad1, nullptr);
  pQuad2 = std::exchange(other.pQuad2, nullptr);
  pTextList = std::exchange(other.pTextList, nullptr);
  pFileTask = std::exchange(other.pFileTask, nullptr);
  pTextFormat = std::exchange(other.pTextFormat, nullptr);
  other.sText1.clear();
  other.sText2.clear();
  return *this;
}
