/*
 * Returns an export to its starting values: the base document is replaced first, then progress
 * counters, page geometry and saved view settings are set back.
 */
#include "export/RPdfExportState.h"

void RPdfExportState::Reset() {
  RPdfDocument::Reset();
  currentItem = 0;
  itemCount = 0;
  state = kIdle;
  pageWidth = pageHeight = 0;
  printableWidth = printableHeight = 0;
  pageScale = 0;
  contentMargin = 0;
  zoom = 0;
  contentOriginX = contentOriginY = 0;
  pageOffsetX = pageOffsetY = 0;
  contentRect = RRectF{};
  pageCount = 0;
  currentPage = 0;
  savedZoom = 0;
  savedAllowVertical = savedAllowHorizontal = savedFade = true;
  cancelRequested = false;
  stepCounter = 1;
}
