#include "gui/content/RGUIAudioPlayer.h"

RGUIAudioPlayer::RGUIAudioPlayer(bool bUseDPI) : RGUIControl(kType, bUseDPI) {}

RGUIAudioPlayer::~RGUIAudioPlayer() = default;

RGUIControl* RGUIAudioPlayer::Create(bool bUseDPI) { return new RGUIAudioPlayer(bUseDPI); }

bool RGUIAudioPlayer::LoadAudioFile(const std::u16string& path) {
  sAudioFile = path;
  return false;
}

void RGUIAudioPlayer::Draw(RRectF& /*rect*/, float /*scale*/) {}
