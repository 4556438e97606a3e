#pragma once
// RGUIDetailListWithBar (control type 76, element "DetailListWithBar"): a
// detail list with an app bar above it - a picture, a title and a row of
// menu buttons on a coloured strip, the list filling the rest. It is the
// list content of map nodes (a titled check list whose items carry a
// description and a link) and the working list of the list editor, which
// edits a node's list through the operations below.
//
// The bar and the list are its first and second child and live as long as
// it does. Input and commands go to the bar first, then to the list; the
// two exchange nothing directly. bShowToolBar is stored, copied and
// persisted only: the bar is laid out and drawn whatever it says. Older
// maps wrote such a list flat as "MainMenuList", bar and list settings in
// one element: LoadXmlFlat reads that form.
//
// Main thread only. Nothing fails: absent attributes and children leave
// what the constructor made.
#include <string>
#include <vector>

#include "foundation/RUndoRedoData.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"

class RGUIAppBar;
class RGUIDetailList;
class RGUIDetailListItem;
class RGUIMenuItem;
struct RDetailListItemInfo;

class RGUIDetailListWithBar : public RGUIControl, public RUndoRedoData {
 public:
  static constexpr int kType = 76;

  // Empty image or title hides that part of the bar; the list is made
  // with its four-id constructor from the ids, receiver, default sub-menu
  // items, icons and radio flag.
  RGUIDetailListWithBar(int itemActivatedId, int checkId, int subMenuId, int newId,
                        RInput* receiver, const std::u16string& barImage,
                        const std::u16string& barTitle,
                        const std::vector<RGUIMenuItem>* barMenuItems,
                        const std::vector<RGUIMenuItem>* defaultSubMenuItems,
                        const std::u16string& newButtonIcon,
                        const std::u16string& itemSubMenuIcon, bool useRadioButtons,
                        bool bUseDPI);
  explicit RGUIDetailListWithBar(bool bUseDPI);
  RGUIDetailListWithBar(const RGUIDetailListWithBar& other);
  ~RGUIDetailListWithBar() override;

  // The control factory's routines for type 76.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyDetailListWithBar(RGUIControl& target, const RGUIControl& source);

  using RGUIControl::CopyFrom;
  // Bar, list properties (not the items), sizes and the common
  // properties.
  void CopyFrom(const RGUIDetailListWithBar& other);

  // ---- What the list editor uses ----
  RGUIDetailListItem* AddItem(const RDetailListItemInfo& info);
  // A non-empty font name also becomes the title's font.
  void SetTitle(const std::u16string& title, const std::u16string& font = std::u16string());
  std::u16string GetTitle() const;
  void SetTitleColor(const RColorRGBA& colour);
  RColorRGBA GetTitleColor() const;
  // The bar's strip colour.
  void SetPanelColor(const RColorRGBA& colour);
  RColorRGBA GetPanelColor() const;
  // Both item containers; the getter answers the current one.
  void SetListBackColor(const RColorRGBA& colour);
  RColorRGBA GetListBackColor() const;
  // The list's four ids and its general command receiver.
  void SetCommandIds(int itemActivatedId, int checkId, int subMenuId, int newId,
                     RInput* receiver);

  // ---- Added operations (the last three forward to the list) ----
  virtual bool LoadXmlFlat(RXMLTag* tag);
  virtual void GetCommandIds(int& itemActivatedId, int& checkId, int& subMenuId, int& newId,
                             RInput*& receiver) const;
  virtual void SetReceiver(RInput* receiver);
  virtual RInput* GetReceiver() const;

  RGUIAppBar* GetAppBar() const { return pAppBar; }
  RGUIDetailList* GetList() const { return pList; }
  const RGUIShape& GetBackShape() const { return shpBack; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  bool IsShown() const override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;

  bool bShowToolBar = true;
  float fToolBarHeight = 40;

 protected:
  // The bar and the list as the default constructor makes them.
  void BuildDefaultParts();
  // What every constructor ends with.
  void FinishConstruction();
  RRectF OwnRect(const RRectF& rect, float scale) const;

  RGUIShape shpBack;
  RGUIAppBar* pAppBar = nullptr;   // child 0
  RGUIDetailList* pList = nullptr;  // child 1
  float fLastWidth = -1;
  float fLastHeight = -1;
};
