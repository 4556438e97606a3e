// The program's entry point; everything it does is in RMain.
#include "app/RMain.h"
#include "render/RFrameHeap.h"

int main(int argc, char** argv) {
  // Before anything is allocated, so the heap is laid out with its pad.
  RFrameHeap::KeepPad();
  RFrameHeap::ReturnLargeBlocks();
  return Main_Run(argc, argv);
}
