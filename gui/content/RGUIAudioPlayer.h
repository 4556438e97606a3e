#pragma once
// RGUIAudioPlayer (control type 32, element "AudioPlayer"): the audio
// content of a map node. Stand-in until the player arrives: it holds the
// name of its sound and nothing plays.
#include <string>

#include "gui/core/RGUIControl.h"

class RGUIAudioPlayer : public RGUIControl {
 public:
  static constexpr int kType = 32;

  explicit RGUIAudioPlayer(bool bUseDPI);
  ~RGUIAudioPlayer() override;

  static RGUIControl* Create(bool bUseDPI);
  void Draw(RRectF& rect, float scale) override;

  // The full path of the player's sound, its name in the sound engine;
  // empty when none.
  const std::u16string& GetAudioFile() const { return sAudioFile; }
  bool LoadAudioFile(const std::u16string& path);

 protected:
  std::u16string sAudioFile;
};
