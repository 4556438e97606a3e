#pragma once
// RGUIPageGridPreview (control type 95, "PageGridPreview"): the map's
// preview picture (child 0, an image view) with a grid of numbered page
// buttons (children 1..N) laid over it: the pages a paged export cuts the
// map into at the page size, orientation, zoom and margins, numbered in
// column-major or row-major order as the format's "ColumnMajor" option
// says. The picture is reloaded only when its file's size or time changed.
// Main thread only; a missing picture shows the grid alone, a map without
// content no pages.
#include <cstdint>
#include <string>

#include "export/RPageSize.h"
#include "gui/core/RGUIPanel.h"

class RGUIImageView;

class RGUIPageGridPreview : public RGUIPanel {
 public:
  static constexpr int kType = 95;
  static constexpr int kPageButtonId = 200;
  static constexpr int kImageLoadedId = 201;
  static constexpr int kImageFailedId = 202;

  explicit RGUIPageGridPreview(bool bUseDPI);
  static RGUIControl* Create(bool bUseDPI);

  void BuildPageGrid(RGUIControl* mapControl, const std::u16string& imagePath,
                     const RPageSize& pageSize, float scale, float margins, int formatId,
                     bool keepOrientation);

  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Update() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;

  RGUIImageView* GetImageView() const;
  // Page button n (from 1), or null.
  RGUIControl* GetPageButton(int n) const;
  int GetPageCount() const { return static_cast<int>(uPageCount); }
  float GetPageWidth() const { return fPageWidth; }
  float GetPageHeight() const { return fPageHeight; }
  // The frame thickness of the last layout.
  float GetFrameThickness() const { return fFrameThickness; }

 private:
  RPageSize pageSize;
  int iFormatId = 0;
  float fScale = 1;
  float fMargins = 0;
  float fPageWidth = 0;
  float fPageHeight = 0;
  RRectF rContent;
  uint32_t uPageCount = 0;
  float fLastWidth = 0;
  float fLastHeight = 0;
  uint32_t uImageSize = 0;
  int64_t tImageTime = 0;
  float fFrameThickness = 0;
};
