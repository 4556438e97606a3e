#pragma once
// RGUIHyperLink (control type 40, element "HyperLink"): the hyperlink
// content of a map node - a small icon and an underlined one-line label
// (an RGUITextWithIcon child, the control's only child); a click or a
// release over it opens the stored link in the default browser.
//
// Links come from documents, so only http, https and mailto links open (a
// link without a scheme gets "http://" in front); they are handed to
// xdg-open as one argument, never through a shell. file:, javascript: and
// every other scheme, and the empty link, open nothing (false). In SVG the
// icon and label are wrapped in an anchor, in PDF a URI link annotation
// covers the control. Main thread only. Nothing else fails: a null text is
// refused with false.
#include <string>

#include "gui/content/RGUIIconLabel.h"

class RGUIHyperLink : public RGUIIconLabel {
 public:
  static constexpr int kType = 40;

  explicit RGUIHyperLink(bool bUseDPI);
  ~RGUIHyperLink() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyHyperLink(RGUIControl& target, const RGUIControl& source);
  // The label's static-text part and the link; nothing else.
  void CopyProperties(const RGUIHyperLink& other);

  // Opens a document's link when its scheme is allowed; true when the
  // browser was started.
  static bool OpenLink(const std::u16string& link);

  virtual void SetLink(const std::u16string& link);
  virtual std::u16string GetLink() const { return sLink; }
  // The label's text (SetText with the string's characters, and GetText).
  virtual void SetLabel(const std::u16string& label);
  virtual std::u16string GetLabel() const;
  // The label's text without its format (the outline export's text).
  void GetPlainText(std::u16string& text) const;
  RColorRGBA GetLinkColor() const { return cLinkColor; }

  // ---- Overrides ----
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;
  void SetIcon(std::u16string path) override;
  bool SetText(const char16_t* text) override;
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColor() const override;
  RTextChangeInfo* GetTextChangeInfo() override;
  // Bold, italic, underline, strike-out, font, alignment, text height and
  // colour; the other bits are not a link's.
  void ApplyFormatChange(const RTextChangeInfo& info, bool withText, uint64_t flags) override;

 protected:
  bool TakesInput() const override { return bVisible && bEnabled; }
  // Opens the link.
  void OnReleaseOver() override;

  RColorRGBA cLinkColor{100, 100, 221, 255};
  std::u16string sLink;
};
