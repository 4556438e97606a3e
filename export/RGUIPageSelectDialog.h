#pragma once
// RGUIPageSelectDialog (control type 93, "PageSelectDialog"): the modal
// dialog in which the user picks a paper size from the embedded table
// "XML/PageSizes.xml": one passive spreadsheet per group of sizes in a
// scroll panel, a title and Back and Done. It lives in the top layer, not
// under a control; Show stores the ids, the receiver and the name to
// preselect (the first row of that exact name). Done posts its id with a
// pointer to the chosen RPageSize (valid while the message is delivered:
// the dialog goes only after it has faded out) or, with nothing chosen,
// shows "Please select a page size."; Back and Escape post the back id.
// Input outside the dialog is swallowed while it shows. A dialog is shown
// once: it deletes itself after hiding. A table that cannot be read leaves
// the panel empty. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "export/RPageSize.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "render/RSprite.h"
#include "render/RSpriteTextSingleline.h"

class RGUIButton;
class RGUIPanel;
class RGUISpreadSheet;

class RGUIPageSelectDialog : public RGUIControl {
 public:
  static constexpr int kType = 93;
  static constexpr int kBackId = 100;
  static constexpr int kDoneId = 101;
  static constexpr int kRowChosenId = 102;

  explicit RGUIPageSelectDialog(bool bUseDPI);
  ~RGUIPageSelectDialog() override;
  static RGUIControl* Create(bool bUseDPI);

  void BuildParts();
  // Ignored while showing.
  void Show(int doneId, int backId, RInput* receiver, const std::u16string& currentName);
  bool IsShowing() const { return bShowing; }
  const RPageSize& GetChosen() const { return chosen; }
  RGUIPanel* GetPanel() const { return pPanel; }
  // The tables in order with their records.
  const std::vector<RGUISpreadSheet*>& GetTables() const { return tables; }
  const std::vector<RPageSize>* GetRecords(const RGUISpreadSheet* table) const;

  // A cell's text for a number: "%f" trimmed, then at most two decimals
  // under 1000 and none from there on, cut without rounding.
  static std::u16string FormatCellNumber(float value);

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  bool Tick() override;
  // Ticks its children while it lives.
  bool IsTickIdle() const override { return false; }

 private:
  void Hide();
  float Len(float v) const;

  RSprite sprBackdrop;
  RGUIShape shape;
  RSpriteTextSingleline title;
  RGUIButton* pBack = nullptr;
  RGUIButton* pDone = nullptr;
  RGUIPanel* pPanel = nullptr;
  std::vector<RGUISpreadSheet*> tables;
  std::map<const RGUISpreadSheet*, std::vector<RPageSize>> records;
  RPageSize chosen;
  int iDoneId = 0;
  int iBackId = 0;
  RInput* pReceiver = nullptr;
  std::u16string sPreselect;
  RGUIControl* pScrollTarget = nullptr;
  bool bShowing = false;
  float fLaidOutScreenW = -1;
  float fLaidOutScreenH = -1;
};
