#pragma once
// RGUITemplatePreview (control type 96, element "TemplatePreview"): one
// tile of the template gallery. It shows a template's preview image, keeps
// the template's header, picture and map in the local template folder in
// step with the web location (by the gallery's revision), and lets the
// user pick, download or remove the template; a pick posts the local map
// path to the gallery's receiver with the gallery's selection or
// activation id.
//
// Every fetch is a URL download into "Templates/.incoming/<category>/
// <name>", checked (RTemplateFiles::PlaceDownloaded) and then moved over
// the working copy, so a broken download never replaces a good file. A
// failed step is retried 11 to 15 s later when the computer is online; the
// online probe blocks, so it runs on a worker and posts its answer.
//
// Main thread only (downloads and the probe run as background jobs that
// only post). Failures show the caution icon and are retried; a failed map
// download also says "Check connection" in the action bar.
//
// Sources by concern:
//   RGUITemplatePreview.cpp        parts, paths, steps, results, menu
//   RGUITemplatePreviewLayout.cpp  layout, drawing, input, skin
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/RXMLDocument.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "render/RSpritePathAdvance.h"

class RGUIBusy;
class RGUIButton;
class RGUIImageView;
class RGUITemplateManager;

class RGUITemplatePreview : public RGUIControl {
 public:
  static constexpr int kType = 96;
  // Posted results (the table of the tile's life).
  static constexpr int kLocalImageShown = 98;
  static constexpr int kLocalImageFailed = 99;
  static constexpr int kImageShown = 100;
  static constexpr int kImageFailed = 101;
  static constexpr int kPreviewDownloaded = 102;
  static constexpr int kPreviewFailed = 103;
  static constexpr int kMapDownloaded = 104;
  static constexpr int kMapFailed = 105;
  static constexpr int kHeaderReady = 106;
  static constexpr int kHeaderFailed = 107;
  // The worker's answer to the online probe of a retry.
  static constexpr int kOnline = 108;
  static constexpr int kOffline = 109;
  static constexpr int kMenuButton = 200;
  static constexpr int kMenuDownload = 201;
  static constexpr int kMenuCreate = 202;
  static constexpr int kMenuRemove = 203;
  static constexpr char16_t kDownloadIcon[] = u"Icons/Simple/64x64/Download";
  static constexpr char16_t kCautionIcon[] = u"Icons/Colored/CautionGrey?Diffuse=0xFFFFFFFF";

  RGUITemplatePreview(const std::u16string& name, const std::u16string& assetPath,
                      const std::u16string& webPath, bool bUseDPI);
  ~RGUITemplatePreview() override;
  static RGUIControl* Create(bool bUseDPI);

  // ---- Paths: asset paths with '/', local paths in the data folder ----
  std::u16string GetAssetHeaderPath() const;
  std::u16string GetAssetArchivePath() const;
  std::u16string GetArchiveUrl() const;
  std::u16string GetLocalFolder() const;
  std::u16string GetLocalHeaderPath() const;
  std::u16string GetLocalArchivePath() const;
  std::u16string GetLocalPreviewPath() const;
  // Where this tile's downloads land before they are checked.
  std::u16string GetIncomingFolder() const;
  int64_t ReadLocalRevision() const;
  bool WriteLocalRevision(uint64_t value) const;
  // Exists, is not empty and passes the archive test (cached by size and
  // modification time: the layout asks every frame).
  bool IsLocalMapValid() const;

  // ---- Steps ----
  void ContinueSteps();
  void LoadOrDownloadHeader();
  void LoadOrDownloadPreview();
  void SelectOrDownload();
  void OpenOrDownload();

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnDoubleClick(const RRectF& rect, float scale, float x, float y) override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override { return true; }
  void SetFade(bool fade) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- What the gallery and tests read ----
  const std::u16string& GetName() const { return sName; }
  const std::u16string& GetAssetPath() const { return sAssetPath; }
  const std::u16string& GetWebPath() const { return sWebPath; }
  int GetStep() const { return iStep; }
  uint64_t GetFailTime() const { return uFailTime; }
  int GetInitialImageState() const { return iInitialImageState; }
  bool ShowsCautionIcon() const { return bCautionIcon; }
  const RXMLDocument& GetHeader() const { return header; }
  RGUIImageView* GetImage() const { return pImage; }
  RGUIBusy* GetBusy() const { return pBusy; }
  RGUIButton* GetMenuButton() const { return pMenuButton; }
  RGUIImageView* GetIcon() const { return pIcon; }
  const RGUIShape& GetShape() const { return shape; }
  const RSpritePathAdvance& GetCornerFlag() const { return cornerFlag; }
  bool IsProbing() const { return bProbeRunning; }

 private:
  void BuildParts();
  RGUITemplateManager* LiveGallery() const;
  void StartMapDownload();
  // Downloads <web path>/<file> into the incoming folder.
  void Download(const std::u16string& file, int successId, int failureId);
  // The download's check and move over <local folder>/<file>; false when
  // the file failed it (it is gone then).
  bool PlaceDownload(const void* downloadedPath, const std::u16string& target);
  void HeaderChangeCheck();
  void ShowMenu();
  void ColoursFromHeader();
  void SetStateIcon(bool caution);
  void EnableWithFullAlpha();
  // A download's end: the bar back to 0, the tile enabled and opaque, the
  // state icon; a success moves to the next step, a failure notes `now`
  // for the retry.
  void DownloadEnded(bool failed, uint64_t now);
  void StartOnlineProbe();
  bool HeaderLoad(const std::u16string& path);

  std::u16string sName;
  std::u16string sAssetPath;
  std::u16string sWebPath;
  RXMLDocument header;
  int iInitialImageState = -1;
  bool bImageWasReady = false;
  int iStep = 0;
  uint64_t uFailTime = 0;
  RGUIShape shape;
  RSpritePathAdvance cornerFlag;
  RGUIImageView* pImage = nullptr;
  RGUIBusy* pBusy = nullptr;
  RGUIImageView* pIcon = nullptr;
  RGUIButton* pMenuButton = nullptr;
  float fLastWidth = 0;
  float fLastHeight = 0;
  bool bCautionIcon = false;
  int iBusyProgress = 0;
  // Set from the probe's start until its answer is delivered.
  bool bProbeRunning = false;
  // The archive test's last answer and the file it was for.
  mutable uint64_t uValidSize = 0;
  mutable int64_t tValidTime = -1;
  mutable bool bValid = false;
};
