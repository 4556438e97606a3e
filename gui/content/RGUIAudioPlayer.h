#pragma once
// RGUIAudioPlayer (control type 32, element "AudioPlayer"): the audio
// content of a map node - the file's name on a read-only line, a round
// play/pause button, a position slider and the position and length texts
// on a rounded background. It plays through the sound engine
// (RSoundEngine.h) with its audio file's full path as the sound's name, so
// every player of one file shares one reference-counted sound; while it
// plays it holds the shared volume control, docked on the right.
//
// A player holds one engine reference while it has a loaded file, none
// when it loads only while playing (then the reference is dropped right
// after loading and 5000 ms of the application clock after the last play);
// nothing per frame is done unless it is activated and its sound plays.
//
// Every live player is in one process-wide list guarded by
// "RGUIAudioPlayer::mtxAllAudioPlayers" (joined at construction, left at
// destruction; taken inside "RInput::mtx" when both are held).
//
// Files named by a map ("sSourcePath") are copied into the map only from
// inside the data folder (RImageViewPaths.h); any other source counts as
// missing. Main thread only. Failures are false answers: a file that does
// not exist or an engine that did not start leaves the player without
// file; a file the engine cannot play loads with length 0 and does not play.
//
// Sources by concern:
//   RGUIAudioPlayer.cpp        construction, the list, the operations,
//                              commands, input, activation, tick, times
//   RGUIAudioPlayerLayout.cpp  layout, drawing and export, skin, visibility
//   RGUIAudioPlayerXml.cpp     SaveXml, LoadXml, CopyProperties
#include <cstdint>
#include <map>
#include <string>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "render/RSpriteTextSingleline.h"

class RGUIButton;
class RGUISliderH;
class RGUIEditTextSingleline;

class RGUIAudioPlayer : public RGUIControl {
 public:
  static constexpr int kType = 32;
  // What the play button and the position slider send to the player.
  static constexpr int kPlayCommand = static_cast<int>(0xFED11CD0u);
  static constexpr int kSeekCommand = static_cast<int>(0xFED11CCFu);
  // A load-only-when-playing player gives its reference back this long
  // after it stopped playing.
  static constexpr int64_t kReleaseAfterMs = 5000;
  static constexpr char16_t kPlayIcon[] = u"Icons/Simple/64x64/Play";
  static constexpr char16_t kPauseIcon[] = u"Icons/Simple/64x64/Pause";

  explicit RGUIAudioPlayer(bool bUseDPI);
  ~RGUIAudioPlayer() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyAudioPlayer(RGUIControl& target, const RGUIControl& source);
  // The other's file (loaded again), colours, children, time texts and
  // flags; a copy that does not play gives its reference back.
  void CopyProperties(const RGUIAudioPlayer& other);

  // ---- Sound ----
  // The full path of the player's sound, its name in the engine; empty
  // when none.
  const std::u16string& GetAudioFile() const { return sAudioFile; }
  // Releases the previous file and takes a reference to the new one; the
  // answer is the engine's load result.
  bool LoadAudioFile(const std::u16string& path);
  // Takes a further reference to the player's own file and seeks to the
  // remembered position.
  bool Reload();
  // Restart plays from 0; otherwise from the remembered position, which
  // goes back to 0 within the last 1000 ms of a sound longer than 1000 ms.
  bool Play(bool loop, bool restart);
  bool Pause(bool showPlayIcon);
  bool ReleaseSound(bool stopFirst);
  bool Seek(uint64_t ms);
  bool IsLoaded() const;
  bool IsPlaying() const;
  void SetShowMilliseconds(bool on);
  bool GetShowMilliseconds() const { return bShowMilliseconds; }
  void SetLoadOnlyWhenPlaying(bool on) { bLoadOnlyWhenPlaying = on; }
  bool GetLoadOnlyWhenPlaying() const { return bLoadOnlyWhenPlaying; }
  float GetVolume() const { return fVolume; }
  uint64_t GetRememberedPosition() const { return uPosition; }
  // Points the player at another file of the same sound (a saved copy):
  // the references it held on the old file are taken on the new one.
  // Playing is the sound's, resumed by RepointAudioPlayers.
  void Repoint(const std::u16string& path);

  // "hh:mm:ss.mmmm" or "mm:ss.mmmm" with milliseconds, "hh:mm:ss" or
  // "mm:ss" without; the milliseconds take four digits. text is left
  // alone when the player has no audio file.
  void FormatTime(std::u16string& text, uint64_t ms) const;

  // ---- Parts ----
  RGUIButton* GetPlayButton() const { return pPlayButton; }
  RGUISliderH* GetPositionSlider() const { return pSlider; }
  RGUIEditTextSingleline* GetFileLine() const { return pFileLine; }
  const RSpriteTextSingleline& GetPositionText() const { return txtPosition; }
  const RSpriteTextSingleline& GetLengthText() const { return txtLength; }
  const RGUIShape& GetBackgroundShape() const { return backShape; }

  // ---- Overrides of RGUIControl ----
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
  void OnLayoutInvalidated() override { bLayoutPending = true; }
  bool OnActivated(bool bInvalidate) override;
  bool OnDeactivated(bool bInvalidate) override;
  void OnLanguageChanged() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override;
  void SetFade(bool fade) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  RColorRGBA cBackgroundColor{0, 0, 0, 255};
  RColorRGBA cFileTextColor{0, 0, 0, 255};
  RColorRGBA cTimeTextColor{0, 0, 0, 255};

 protected:
  // Lengths in design units, scaled when the player scales with DPI.
  float Scaled(float v) const;
  RRectF OwnRect(const RRectF& rect, float scale) const;
  // The engine started, or started now (with no folder, which fails when
  // start-up could not start it).
  static bool EnsureEngine();
  void ShowIcon(const char16_t* icon);
  void ShowFileName();
  void ShowLength(uint64_t ms);
  void ShowPosition(uint64_t ms);
  void SetSliderRange(float max, float value);
  // Both layouts place the children and texts for the size.
  void LayOutWide(float w, float h, float m, float pad, float innerW);
  void LayOutCompact(float w, float h, float pad, float innerW, float innerH);
  template <typename Out>
  void OutputParts(RRectF& rect, const Out& out);

  std::u16string sAudioFile;
  bool bShowMilliseconds = true;
  bool bLoadOnlyWhenPlaying = false;
  bool bWasPlaying = false;
  bool bLayoutPending = true;
  // Play seeks as its last step; a seek inside it does not play again.
  bool bInPlay = false;
  // The engine references this player holds: it gives back only those, so
  // a player that holds none (loading only while playing, or a copy) never
  // takes another player's sound away.
  int32_t iReferences = 0;
  uint64_t uLastPlayTime = 0;
  uint64_t uPosition = 0;
  float fVolume = 0.5f;
  RGUIShape backShape;
  RGUIButton* pPlayButton = nullptr;
  RGUISliderH* pSlider = nullptr;
  RGUIEditTextSingleline* pFileLine = nullptr;
  RSpriteTextSingleline txtPosition;
  RSpriteTextSingleline txtLength;
  float fLastWidth = -1;
  float fLastHeight = -1;

 private:
  friend void RepointAudioPlayers(const std::map<std::u16string, std::u16string>& renamed);
  friend void ReloadAllAudioPlayers();
  friend void ClearAudioPlayerList();
  friend size_t CountAudioPlayers();
  // The list of live players: an intrusive doubly linked list.
  RGUIAudioPlayer* pPrevPlayer = nullptr;
  RGUIAudioPlayer* pNextPlayer = nullptr;
  bool bListed = false;
  void Register();
  void Unregister();
};

// Every live player whose audio file is a key takes the mapped path
// (RGUIAudioPlayer::Repoint): after the map's audio files were saved with
// a numbered copy, so that the saved XML names the file that was written.
void RepointAudioPlayers(const std::map<std::u16string, std::u16string>& renamed);
// Empties the list of live players (the toolkit's registry clear; the
// players themselves stay). Takes the list's lock.
void ClearAudioPlayerList();
// How many players are in the list.
size_t CountAudioPlayers();
// Installs the toolkit hook that empties the list.
void InstallAudioPlayerHooks();
