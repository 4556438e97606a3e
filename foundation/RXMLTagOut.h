#pragma once
// RXMLTagOut: an RXMLOut that builds the element as an RXMLTag tree, for
// the callers that keep or change a control's tag (clipboard, undo,
// Header.xml). Either it starts a new tree at its first Begin, which
// Release hands over, or it writes into a tag the caller owns (the first
// Begin then names that tag). One thread at a time.
#include <memory>
#include <vector>

#include "foundation/RXMLOut.h"

class RXMLTagOut : public RXMLOut {
 public:
  RXMLTagOut();
  // Writes into `target`, which stays the caller's.
  explicit RXMLTagOut(RXMLTag* target);
  ~RXMLTagOut() override;

  // The finished tree (null when nothing was begun, or for a caller's tag).
  RXMLTag* Release();

  void Begin(std::u16string_view name) override;
  void End() override;
  void SetValue(std::u16string_view text) override;
  void SetAttribute(std::u16string_view name, std::u16string_view text) override;
  void SetOrderedAttribute(std::u16string_view name, std::u16string_view text) override;
  void AddTag(const RXMLTag& tag) override;
  size_t Mark() const override;
  void DropSince(size_t mark) override;
  void ReserveAttributes(uint32_t count) override;
  void ReserveChildren(uint32_t count) override;

  void SetAttributeBool(std::u16string_view name, bool value) override;
  void SetAttributeInt(std::u16string_view name, int value) override;
  void SetAttributeUInt64(std::u16string_view name, uint64_t value) override;
  void SetAttributeFloat(std::u16string_view name, float value) override;
  void SetAttributeColor(std::u16string_view name, const RColorRGBA& color) override;
  void SetAttributePoint(std::u16string_view name, float x, float y) override;
  void SetAttributeRect(std::u16string_view name, float a, float b, float c, float d) override;

 private:
  RXMLTag* Top() const { return m_open.back(); }

  std::unique_ptr<RXMLTag> m_made;
  RXMLTag* m_target = nullptr;
  // The open elements, innermost last.
  std::vector<RXMLTag*> m_open;
};
