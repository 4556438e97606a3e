#pragma once
// RGUISearchBar (control type 62, element "SearchBar"): the floating find
// bar. A one-line find field, previous, next, case and close buttons and a
// match counter ("3 / 12") just below the bar. It searches the text of
// every control below a scope (any control tree), highlights one match at a
// time, scrolls it into view and reveals it when it lies under a collapsed
// outline item or map node (RSearchRevealHooks.h). One shared instance is
// used at a time (ShowSearchBar, CloseSearchBar); it lives in the top layer,
// places itself against an anchor control in one of ten placements, and
// deletes itself at its first draw after it was closed and faded out.
//
// The bar keeps its scope, its anchor and the control of the last match
// without owning them, and tests each for life (and for being the same
// control it was given, not a newer one at its address) at every use: a
// control that died counts as none, whether or not its owner closed the
// bar first. The match count is renewed at most every 300 ms while nothing
// matches, not every frame; RunSearch counts at once.
//
// Main thread only, like every control. Nothing is reported: a find
// without a match answers false, and the find field turns red when the
// last match no longer lies below the scope. Layout is CPU work in Update;
// only Draw needs a GL context.
//
// Sources: RGUISearchBar.cpp (construction, open and close, commands,
// input, tick, layout, drawing, skin); RGUISearchBarFind.cpp (counting,
// finding forward and backward, revealing).
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"
#include "render/RSprite.h"
#include "render/RSpriteTextSingleline.h"

class RGUIButton;
class RGUIEditTextSingleline;

// Opens the shared bar over scope, placed against scope itself (or against
// anchor); a new bar is made when no live one is remembered. False when
// scope or anchor is not a live control.
bool ShowSearchBar(RGUIControl* scope, int mode);
bool ShowSearchBarWithAnchor(RGUIControl* scope, RGUIControl* anchor, int mode);
// Closes and forgets the shared bar when it is alive.
void CloseSearchBar();
class RGUISearchBar;
// The shared bar while it is alive, else null.
RGUISearchBar* GetSharedSearchBar();

class RGUISearchBar : public RGUIControl {
 public:
  static constexpr int kControlType = 62;
  // Commands from the find field and the buttons.
  static constexpr int kTextChangedId = 100;
  static constexpr int kEnterId = 101;
  static constexpr int kTabId = 102;
  static constexpr int kActivatedId = 103;
  static constexpr int kDeactivatedId = 104;
  static constexpr int kPreviousId = 200;
  static constexpr int kNextId = 201;
  static constexpr int kCaseId = 202;
  static constexpr int kCloseId = 203;
  // The counter is renewed at most this often while nothing matches.
  static constexpr int64_t kRecountIntervalMs = 300;

  explicit RGUISearchBar(bool bUseDPI);
  ~RGUISearchBar() override;

  // False unless scope and anchor are live controls (an open bar is closed
  // first either way).
  bool Open(RGUIControl* scope, RGUIControl* anchor, int mode);
  void Close();
  // True when a match was found.
  bool FindNext();
  bool FindPrevious();
  // Recounts the matches below the scope and refreshes the counter.
  void RunSearch();

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override;
  bool HasRtlText() const override;
  bool UsesCjkFont() const override;
  void SetFade(bool fade) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Read access for owners and tests ----
  bool IsOpen() const { return bOpen; }
  bool IsCaseSensitive() const { return bCaseSensitive; }
  int GetMatchCount() const { return iMatchCount; }
  int GetCurrentMatch() const { return iCurrentMatch; }
  int GetMatchPosition() const { return iMatchPosition; }
  int GetPlacementMode() const { return iPlacementMode; }
  std::u16string GetCounterText() const { return txtCounter.GetText(); }
  const std::u16string& GetSearchText() const { return sSearchText; }
  // The kept controls, each null when it is no longer alive.
  RGUIControl* GetScope() const { return scope.Get(); }
  RGUIControl* GetAnchor() const { return anchor.Get(); }
  RGUIControl* GetLastMatch() const { return lastMatch.Get(); }
  RGUIEditTextSingleline* GetFindField() const { return pFindField; }
  RGUIButton* GetButton(int index) const;
  const RSpriteTextSingleline& GetCounter() const { return txtCounter; }

 protected:
  // A control the bar refers to without owning it: alive only while the
  // registry knows it under the serial it had when it was kept.
  class RKeptControl {
   public:
    void Set(RGUIControl* control);
    void Clear() { Set(nullptr); }
    RGUIControl* Get() const;

   private:
    RGUIControl* pControl = nullptr;
    uint64_t uSerial = 0;
  };

  void BuildParts();
  void OnSearchTextChanged();
  // Counter empty, counts and position 0, forward, no search text.
  void ResetMatchState();
  void UpdateCounter();
  void CountMatchesIn(RGUIControl* control);
  bool FindInControl(RGUIControl* control, int start);
  bool FindInControlBackwards(RGUIControl* control, int start);
  // Makes control the current match at q: scrolls it into view and
  // highlights it.
  void ShowMatch(RGUIControl* control, int q);
  // Brings a hidden matching control into view; false when it cannot.
  bool Reveal(RGUIControl* control);
  void SetFieldColor(int skinIndex);
  void RefreshCaseIcon();
  // The bar's rectangle in a frame given to Draw or HandleInput.
  RRectF OwnRect(const RRectF& rect, float scale) const;
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  static bool IsEditBox(const RGUIControl* control);

  bool bOpen = false;
  RKeptControl anchor;
  RKeptControl scope;
  RKeptControl lastMatch;
  int iMatchPosition = 0;
  std::u16string sSearchText;
  RRectF rPlacedAnchor{0, 0, 0, 0};
  int iPlacementMode = 2;
  RSprite sprBackground;
  RGUIEditTextSingleline* pFindField = nullptr;  // child
  // Owned, not children: the bar lays out, serves, ticks and draws them.
  RGUIButton* pPreviousButton = nullptr;
  RGUIButton* pNextButton = nullptr;
  RGUIButton* pCaseButton = nullptr;
  RGUIButton* pCloseButton = nullptr;
  RSpriteTextSingleline txtCounter;
  bool bCaseSensitive = false;
  bool bLastMoveForward = true;
  int64_t tLastEdit = 0;
  // Application clock at the last count; the tick's recount waits for it.
  int64_t tLastCount = INT64_MIN / 2;
  int iMatchCount = 0;
  int iCurrentMatch = 0;
};
