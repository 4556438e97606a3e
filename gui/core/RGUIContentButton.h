#pragma once
// RGUIContentButton: a pressable card (control type 52, element
// "ContentButton"; the factory also makes it for 53). The face shows
// another control, the content, instead of an icon and caption, with an
// optional header line above it, an optional footer line below it and an
// optional round edit button (a pencil) sticking out of the top-right
// corner. Background, press handling and command posting are the button's;
// while pressed the card's face (not the edit button) moves by 2 pixels.
//
// The card owns its content: the content is not in the child list (the
// card lays it out, ticks and draws it itself and input never reaches it),
// and a content that is replaced (SetContent, LoadXml) or outlives the card
// is queued for deletion. Header and footer controls belong to the owner
// that set them. Main thread only; layout is CPU work, drawing needs the
// GL context. Nothing fails: a "Content" element without a child keeps the
// current content.
#include <memory>

#include "gui/core/RGUIButton.h"

class RSpriteTextSingleline;

class RGUIContentButton : public RGUIButton {
 public:
  static constexpr int kType = 52;

  explicit RGUIContentButton(bool bUseDPI);
  // With a non-zero editCommandId the card gets its edit button, which
  // posts editCommandId to the same receiver from the same second target.
  RGUIContentButton(int commandId, int editCommandId, RInput* receiver,
                    RGUIControl* secondTarget, bool bUseDPI);
  ~RGUIContentButton() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyContentButton(RGUIControl& target, const RGUIControl& source);

  // Option flags, heights and children (cloned), the part pointers aimed at
  // the clones at the same child index, then the button's copy.
  void CopyProperties(const RGUIContentButton& other);

  // The card takes the control (its parent pointer becomes the card); the
  // content it had is queued for deletion. Null removes the content.
  void SetContent(RGUIControl* content);
  RGUIControl* GetContent() const { return pContent; }
  RGUIButton* GetEditButton() const { return pEditButton; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override;
  bool HasRtlText() const override;
  bool UsesCjkFont() const override;
  bool UsesShapedFont() const override;
  void SetTextColor(const RColorRGBA& colour) override;
  void SetIconColor(const RColorRGBA& colour) override;
  RColorRGBA GetIconColor() const override;
  void SetFade(bool fade) override;
  void IncrementCommandIds() override;
  void DecrementCommandIds() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- What the owner that fills the card sets ----
  bool bShowHeader = false;
  bool bShowFooter = false;
  // Used instead of the text lines when set; not owned.
  RGUIControl* pHeaderControl = nullptr;
  RGUIControl* pFooterControl = nullptr;
  std::unique_ptr<RSpriteTextSingleline> txtHeader;
  std::unique_ptr<RSpriteTextSingleline> txtFooter;
  float fMinLineHeight = 10;
  float fMaxLineHeight = 50;
  float fMinHeaderHeight = 0;

 protected:
  void InitCard();
  template <typename Out>
  void OutputCard(RRectF& rect, const Out& out);

  float fLaidOutW = 0;
  float fLaidOutH = 0;
  RGUIControl* pContent = nullptr;
  RGUIButton* pEditButton = nullptr;  // a child
};
