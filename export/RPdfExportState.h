#pragma once
// RPdfExportState: the PDF document of a paged vector or outline export
// with the export's page and progress state and the canvas state saved
// when a vector export began. The export menu owns one. The counters that
// the progress task reads (page count, current page, step counter, current
// item, item count, the state and the cancel request) are atomic; the rest
// belongs to the main thread, which alone writes the document and the
// canvas.
#include <atomic>
#include <cstdint>

#include "export/RPageSize.h"
#include "export/RPdfDocument.h"
#include "foundation/RColorRGBA.h"

class RPdfExportState : public RPdfDocument {
 public:
  static constexpr int kIdle = 0;
  static constexpr int kVector = 1;
  static constexpr int kOutline = 3;

  // A fresh document and everything from the state on cleared: counters 0,
  // the saved zoom 0, the three saved view flags on, no cancel request,
  // the step counter 1.
  void Reset();

  RPageSize pageSize;
  // The canvas content's bounds (top, left, bottom, right) at the start.
  RRectF contentRect;
  std::atomic<int> state{kIdle};
  float pageWidth = 0, pageHeight = 0;
  float printableWidth = 0, printableHeight = 0;
  float pageScale = 0;
  float contentMargin = 0;
  float zoom = 0;
  float contentOriginX = 0, contentOriginY = 0;
  float pageOffsetX = 0, pageOffsetY = 0;
  std::atomic<int> pageCount{0};
  std::atomic<int> currentPage{0};
  std::atomic<int> stepCounter{1};
  std::atomic<int> currentItem{0};
  std::atomic<int> itemCount{0};
  // The canvas as the vector export found it.
  RRectF savedRect;
  float savedOffsetX = 0, savedOffsetY = 0;
  float savedMarginX = 0, savedMarginY = 0;
  float savedZoom = 0;
  bool savedAllowVertical = true;
  bool savedAllowHorizontal = true;
  bool savedFade = true;
  std::atomic<bool> cancelRequested{false};
  // The progress task reads this state until it ends: its owner waits for
  // it before going.
  std::atomic<bool> taskRunning{false};
};
