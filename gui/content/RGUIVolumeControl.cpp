#include "gui/content/RGUIVolumeControl.h"

namespace {
RGUIVolumeControl* g_shared = nullptr;
}

RGUIVolumeControl::RGUIVolumeControl(bool bUseDPI) : RGUIControl(kType, bUseDPI) { g_shared = this; }

RGUIVolumeControl::~RGUIVolumeControl() {
  if (g_shared == this) g_shared = nullptr;
}

RGUIControl* RGUIVolumeControl::Create(bool bUseDPI) { return new RGUIVolumeControl(bUseDPI); }

RGUIVolumeControl* RGUIVolumeControl::GetShared() { return g_shared; }

void RGUIVolumeControl::Attach(RGUIAudioPlayer* player, int side) {
  pPlayer = player;
  iSide = side;
}

void RGUIVolumeControl::Detach() {
  pPlayer = nullptr;
  if (g_shared == this) g_shared = nullptr;
}

void RGUIVolumeControl::Draw(RRectF& /*rect*/, float /*scale*/) {}
