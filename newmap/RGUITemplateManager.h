#pragma once
// RGUITemplateManager (control type 97, element "TemplateManager"): the
// template gallery, a vertically scrolling panel of collapsible categories
// with one tile (RGUITemplatePreview) per template of the template index.
// It reads the gallery revision ("revision.txt") and the index
// ("index.xml") from the web location, keeps them in the local template
// folder, and builds the categories from the index (20 entries per
// category, 20 more per "More..."). The tiles post the owner's selection
// and activation ids with a local map path to the owner's receiver.
//
// Without a connection the gallery does not wait for the web: Refresh (its
// owner calls it when the gallery comes into view) builds at once from the
// loaded or local index, or from the built-in one (written to the local
// folder first), and the gallery rebuilds when a newer index arrives. Index
// names that would leave the template folder are skipped; building removes
// folders that belong to no template of the index, never one the index
// names (also beyond the entries built so far) nor the download folder
// ".incoming". Downloads land in "Templates/.incoming" and replace the
// working copy only after their check (RTemplateFiles::PlaceDownloaded).
//
// Main thread only; downloads run as URL-downloader jobs that post their
// results. Failures show "Check connection" and are retried every 15 s.
//
// Sources by concern:
//   RGUITemplateManager.cpp        parts, downloads, commands, tick
//   RGUITemplateManagerBuild.cpp   building categories, More, collapse,
//                                  stale folders
//   RGUITemplateManagerLayout.cpp  layout and skin
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RXMLDocument.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RRenderCallback.h"

class RGUIBusy;
class RGUIButton;
class RGUIPanelWithFadeMargins;
class RGUIStaticText;
class RGUITemplatePreview;
class RGUIView;
class RXMLTag;

class RGUITemplateManager : public RGUIPanel, public RRenderCallback {
 public:
  static constexpr int kType = 97;
  static constexpr int kMore = 1000;
  static constexpr int kToggle = 1001;
  static constexpr int kInfoTile = 1002;
  static constexpr int kRevisionDone = 2000;
  static constexpr int kRevisionFailed = 2001;
  static constexpr int kIndexDone = 3000;
  static constexpr int kIndexFailed = 3001;
  static constexpr int kEntriesPerStep = 20;
  static constexpr uint64_t kRetryMs = 15000;
  static constexpr char16_t kExpandedIcon[] = u"Icons/Simple/64x64/ThinMinus";
  static constexpr char16_t kCollapsedIcon[] = u"Icons/Simple/64x64/ThinPlus";

  RGUITemplateManager(int selectionId, int activationId, RInput* receiver, bool bUseDPI);
  ~RGUITemplateManager() override;
  static RGUIControl* Create(bool bUseDPI);
  static void CopyGallery(RGUIControl& target, const RGUIControl& source);

  void BuildParts();
  void Refresh();
  void ClearAndShowBusy();
  void DownloadRevision();
  void DownloadIndex();
  void LoadLocalIndex();
  void BuildCategories(const std::u16string& pathPrefix, RXMLTag* root);
  void ToggleCategory(const std::u16string& name);
  void AddTemplateEntries(const std::u16string& name);
  void ClearHighlights();
  void CopyFrom(const RGUIControl* other) override;

  // ---- Overrides ----
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Update() override;
  void ApplySkin() override;
  bool IsShown() const override { return bVisible; }
  // Ticks all the time: its requests are timed by the tick.
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  // The render callback draws nothing of its own.
  void OnRender(int, const RRectF&, float) override {}
  void OnRenderSvg(int, const RRectF&, float, RXMLTag*) override {}
  void OnRenderPdf(int, const RRectF&, float, RPdfImageCache*, RPdfDoc*, RPdfPage*) override {}

  // ---- What the tiles and tests read ----
  int GetSelectionId() const { return iSelectionId; }
  int GetActivationId() const { return iActivationId; }
  RInput* GetReceiver() const { return pReceiver; }
  uint64_t GetRevision() const { return uRevision; }
  bool IsIndexLoaded() const { return index.IsLoaded(); }
  const RXMLDocument& GetIndex() const { return index; }
  RGUIBusy* GetBusy() const { return pBusy; }
  const std::vector<RGUIStaticText*>& GetTitles() const { return titles; }
  const std::vector<RGUIButton*>& GetMoreButtons() const { return moreButtons; }
  const std::vector<RGUIView*>& GetHeaders() const { return headers; }
  const std::vector<RGUIButton*>& GetToggleButtons() const { return toggleButtons; }
  const std::vector<RGUIPanelWithFadeMargins*>& GetPanels() const { return panels; }
  const std::vector<std::pair<uint32_t, uint32_t>>& GetEntryCounts() const {
    return entryCounts;
  }
  // The tiles of category k, in order.
  std::vector<RGUITemplatePreview*> GetTiles(size_t k) const;
  bool IsExpanded(size_t k) const;

 private:
  int CategoryIndex(const std::u16string& name) const;
  RGUITemplatePreview* AddTile(size_t k, const std::u16string& key, const std::u16string& webKey,
                               const std::u16string& templateName);
  void AddInfoTile(size_t k, const RXMLTag* entry);
  void ShowCheckConnection();
  void UseLocalOrBuiltInIndex();
  void RemoveStaleFolders(const std::set<std::u16string>& kept);
  bool StartDownload(const std::u16string& file, int successId, int failureId);
  void NewBusy();

  uint64_t uRevision = 0;
  bool bScrollToTopRequest = true;
  RGUIBusy* pBusy = nullptr;
  std::vector<RGUIStaticText*> titles;
  std::vector<RGUIButton*> moreButtons;
  std::vector<RGUIView*> headers;
  std::vector<RGUIButton*> toggleButtons;
  std::vector<RGUIPanelWithFadeMargins*> panels;
  std::vector<std::pair<uint32_t, uint32_t>> entryCounts;
  // Per category: whether its toggle shows the expanded icon.
  std::vector<bool> expandedFlags;
  // Per category: its element name key and web key (for More).
  std::vector<std::pair<std::u16string, std::u16string>> keys;
  int iSelectionId = 0;
  int iActivationId = 0;
  RInput* pReceiver = nullptr;
  float fLastWidth = 0;
  float fLastHeight = 0;
  std::atomic<bool> bRevisionDownloadRunning{false};
  RXMLDocument index;
  std::atomic<bool> bIndexDownloadRunning{false};
  uint64_t uLastRequestTime = 0;
  RGUITemplatePreview* pFirstNewTile = nullptr;
};
