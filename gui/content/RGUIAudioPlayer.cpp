// The audio player: construction, the list of live players, the sound
// operations, commands, input, activation and the per-frame tick.
#include "gui/content/RGUIAudioPlayer.h"

#include <cstdio>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIVolumeControl.h"
#include "gui/content/RImageViewPaths.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

// Guards the head pointer and the links of the player list; the functions below that walk or
// change the list hold it throughout.
RMutex& PlayersLock() {
  // Never destroyed: players may still leave the list during exit.
  static RMutex& lock = *new RMutex("RGUIAudioPlayer::mtxAllAudioPlayers");
  return lock;
}

// Returns a reference so that callers can replace the head itself; call it with PlayersLock held.
RGUIAudioPlayer*& FirstPlayer() {
  static RGUIAudioPlayer* first = nullptr;
  return first;
}

// The volume control docks on the right edge.
constexpr int kVolumeSide = 3;

}  // namespace

// ---- The list of live players ----

void RGUIAudioPlayer::Register() {
  RMutexLock lock(PlayersLock());
  RGUIAudioPlayer*& first = FirstPlayer();
  pPrevPlayer = nullptr;
  // New players go in at the front, so a walk meets the newest first and inserting needs no
  // search.
  pNextPlayer = first;
  if (first) first->pPrevPlayer = this;
  first = this;
  bListed = true;
}

void RGUIAudioPlayer::Unregister() {
  RMutexLock lock(PlayersLock());
  // ClearAudioPlayerList may already have unlinked this player. Its links are then null, and going
  // on would set the head to null and lose players registered since.
  if (!bListed) return;
  if (pPrevPlayer) {
    pPrevPlayer->pNextPlayer = pNextPlayer;
  } else {
    FirstPlayer() = pNextPlayer;
  }
  if (pNextPlayer) pNextPlayer->pPrevPlayer = pPrevPlayer;
  pPrevPlayer = pNextPlayer = nullptr;
  bListed = false;
}

void ClearAudioPlayerList() {
  RMutexLock lock(PlayersLock());
  RGUIAudioPlayer* player = FirstPlayer();
  while (player) {
    // The successor is read before the links are cut, or the walk would end at the first player.
    // The players themselves are not deleted.
    RGUIAudioPlayer* next = player->pNextPlayer;
    player->pPrevPlayer = player->pNextPlayer = nullptr;
    player->bListed = false;
    player = next;
  }
  FirstPlayer() = nullptr;
}

size_t CountAudioPlayers() {
  RMutexLock lock(PlayersLock());
  size_t count = 0;
  for (const RGUIAudioPlayer* p = FirstPlayer(); p; p = p->pNextPlayer) ++count;
  return count;
}

void ReloadAllAudioPlayers() {
  RMutexLock lock(PlayersLock());
  // The lock is held across the reloads so that no player can leave the list during the walk;
  // players without a file return false and are passed over.
  for (RGUIAudioPlayer* p = FirstPlayer(); p; p = p->pNextPlayer) p->Reload();
}

void RepointAudioPlayers(const std::map<std::u16string, std::u16string>& renamed) {
  if (renamed.empty()) return;
  RMutexLock lock(PlayersLock());
  for (const auto& [source, copy] : renamed) {
    // The players are gathered first because the sound must be examined and stopped before the
    // first of them moves to the copy.
    std::vector<RGUIAudioPlayer*> movers;
    for (RGUIAudioPlayer* p = FirstPlayer(); p; p = p->pNextPlayer) {
      if (p->sAudioFile == source && !source.empty()) movers.push_back(p);
    }
    if (movers.empty()) continue;
    // Playing belongs to the sound, which its players share: it goes on in
    // the copy from where it was, started by the player that started it
    // (the activated one).
    const bool playing = IsSoundPlaying(source);
    // Looping and position are read before StopSound, since a stopped WAV sound rewinds to 0.
    const bool loop = playing && IsSoundLooping(source);
    const uint64_t position = playing ? GetSoundPosition(source) : 0;
    RGUIAudioPlayer* resume = nullptr;
    for (RGUIAudioPlayer* p : movers) {
      // The first activated player found resumes the sound; if none of the movers is activated, it
      // stays stopped.
      if (playing && !resume && p->bActivated) resume = p;
    }
    if (playing) StopSound(source);
    for (RGUIAudioPlayer* p : movers) p->Repoint(copy);
    if (resume) {
      // Play with restart false seeks to uPosition, so a sound stopped at 42000 ms goes on at
      // 42000 ms in the copy.
      resume->uPosition = position;
      resume->Play(loop, false);
    }
  }
}

void InstallAudioPlayerHooks() {
  RGuiHooks::Table table;
  table.clearAudioPlayers = &ClearAudioPlayerList;
  RGuiHooks::Install(table);
}

// ---- Construction ----

RGUIAudioPlayer::RGUIAudioPlayer(bool bUseDPIValue) : RGUIControl(kType, bUseDPIValue) {
  // The destructor undoes this through Unregister, so the list does not keep a pointer to a
  // deleted player.
  Register();
  fVolume = 0.5f;
  // The button and the slider are given this player as their target, and their two command ids
  // come back in OnCommand.
  pPlayButton = new RGUIButton(kPlayCommand, this, nullptr, bUseDPI);
  pPlayButton->SetCurrentResource(u"GUI/Buttons/Round");
  pPlayButton->SetIcon(kPlayIcon);
  pPlayButton->SetIconLimit(Scaled(24), Scaled(24));
  AddChild(pPlayButton);
  pSlider = new RGUISliderH(kSeekCommand, this, bUseDPI);
  // Nothing to play yet: the knob rests at the start.
  pSlider->fMin = 0;
  pSlider->fMax = 0;
  pSlider->fVal = 0;
  AddChild(pSlider);
  pFileLine = new RGUIEditTextSingleline(bUseDPI);
  pFileLine->SetReadOnly(true);
  pFileLine->SetAllowScroll(false);
  pFileLine->SetUseSnapshot(false);
  AddChild(pFileLine);
  // The player starts disabled; OnActivated enables it together with its button and slider.
  SetDisabled(true, true);
  ApplySkin();
}

RGUIAudioPlayer::~RGUIAudioPlayer() {
  // The volume control is shared by the players and may hold a pointer to this one, which has to
  // be cut before the player goes. It is tested for being alive before it is asked anything.
  RGUIVolumeControl* volume = RGUIVolumeControl::GetShared();
  if (volume && IsControlAlive(volume, RGUIVolumeControl::kType) &&
      volume->GetAttachedPlayer() == this) {
    volume->Detach();
  }
  Unregister();
  if (!sAudioFile.empty()) {
    // Only the references this player took: another player of the same
    // file keeps its sound.
    for (; iReferences > 0; --iReferences) ReleaseSoundReference(sAudioFile);
  }
}

RGUIControl* RGUIAudioPlayer::Create(bool bUseDPI) { return new RGUIAudioPlayer(bUseDPI); }

void RGUIAudioPlayer::CopyAudioPlayer(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIAudioPlayer&>(target).CopyProperties(
      static_cast<const RGUIAudioPlayer&>(source));
}

float RGUIAudioPlayer::Scaled(float v) const { return bUseDPI ? DpiScaleX(v) : v; }

// Offsets and sizes are divided by the scale while the parent's origin is not: with rect.left 10,
// iRelativeX 100 and scale 2, the left edge is 10 + 50 = 60.
RRectF RGUIAudioPlayer::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.left = rect.left + iRelativeX / scale;
  r.top = rect.top + iRelativeY / scale;
  r.right = r.left + iWidth / scale;
  r.bottom = r.top + iHeight / scale;
  return r;
}

// ---- Shown state ----

void RGUIAudioPlayer::ShowIcon(const char16_t* icon) {
  pPlayButton->SetIcon(icon);
  pPlayButton->SetIconColor(SkinText());
  pPlayButton->Invalidate();
}

void RGUIAudioPlayer::ShowFileName() {
  pFileLine->SetText(RImageViewPaths::PlainFileName(sAudioFile).c_str());
  pFileLine->Invalidate();
}

void RGUIAudioPlayer::ShowLength(uint64_t ms) {
  // Starting from the shown text matters when no file is set: FormatTime then leaves it alone, and
  // the comparison below finds no change.
  std::u16string text = txtLength.GetText();
  FormatTime(text, ms);
  if (text == txtLength.GetText()) return;
  txtLength.SetText(text);
  Invalidate();
}

void RGUIAudioPlayer::ShowPosition(uint64_t ms) {
  std::u16string text = txtPosition.GetText();
  FormatTime(text, ms);
  // Tick calls this for each frame of a playing sound; without milliseconds the text changes about
  // once a second, and the other calls cause no repaint.
  if (text == txtPosition.GetText()) return;
  txtPosition.SetText(text);
  Invalidate();
}

void RGUIAudioPlayer::SetSliderRange(float max, float value) {
  pSlider->fMin = 0;
  pSlider->fMax = max;
  pSlider->fVal = value;
  pSlider->fStep = 1;
  pSlider->Invalidate();
}

void RGUIAudioPlayer::FormatTime(std::u16string& text, uint64_t ms) const {
  if (sAudioFile.empty()) return;
  const unsigned hours = static_cast<unsigned>(ms / 3600000);
  // The remainders keep each part in its range: 3725042 ms gives 1 hour, 62 % 60 = 2 minutes and
  // 3725 % 60 = 5 seconds, shown as "01:02:05". Below one hour the hours are left out, so 65000 ms
  // shows as "01:05".
  const unsigned minutes = static_cast<unsigned>((ms / 60000) % 60);
  const unsigned seconds = static_cast<unsigned>((ms / 1000) % 60);
  const unsigned millis = static_cast<unsigned>(ms % 1000);
  char buffer[64];
  if (bShowMilliseconds) {
    if (hours > 0) {
      std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u.%04u", hours, minutes, seconds, millis);
    } else {
      std::snprintf(buffer, sizeof buffer, "%02u:%02u.%04u", minutes, seconds, millis);
    }
  } else if (hours > 0) {
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", hours, minutes, seconds);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02u:%02u", minutes, seconds);
  }
  text = RStringUtils::ToUTF16(std::string(buffer));
}

// ---- Sound ----

bool RGUIAudioPlayer::EnsureEngine() {
  // The engine is started on first need, so loading and reloading both pass through here.
  if (IsSoundEngineStarted()) return true;
  return InitSoundEngine(nullptr, std::u16string());
}

bool RGUIAudioPlayer::LoadAudioFile(const std::u16string& path) {
  if (!EnsureEngine()) return false;
  if (!sAudioFile.empty()) {
    ReleaseSound(true);
    // With the name cleared before the new load, a failure leaves the player without a file
    // instead of naming one it has released.
    sAudioFile.clear();
  }
  const bool loaded = RSound::Load(path);
  if (!loaded) return false;
  // Counts the successful loads made by this player; each one is paid back by a
  // ReleaseSoundReference call.
  ++iReferences;
  sAudioFile = path;
  const uint64_t length = GetSoundLength(path);
  SetSliderRange(static_cast<float>(length), 0);
  ShowIcon(kPlayIcon);
  ShowFileName();
  ShowLength(length);
  Invalidate();
  // In this mode the sound was loaded just to learn its length. The release must come after the
  // length has been shown, and Play loads the sound again through Reload.
  if (bLoadOnlyWhenPlaying) ReleaseSound(true);
  return loaded;
}

bool RGUIAudioPlayer::Reload() {
  if (!EnsureEngine()) return false;
  if (sAudioFile.empty()) return false;
  if (!RSound::Load(sAudioFile)) return false;
  // Reloading takes a further reference, even when the sound was already loaded, so the count has
  // to follow.
  ++iReferences;
  const uint64_t length = GetSoundLength(sAudioFile);
  ShowLength(length);
  ShowFileName();
  // A sound that plays (a save while it plays) goes on where it is.
  if (!IsSoundPlaying(sAudioFile)) {
    // A resting player gets its remembered position back on the slider and, through Seek, in the
    // sound.
    SetSliderRange(static_cast<float>(length), static_cast<float>(uPosition));
    ShowIcon(kPlayIcon);
    Seek(uPosition);
  }
  Invalidate();
  return true;
}

bool RGUIAudioPlayer::Play(bool loop, bool restart) {
  if (sAudioFile.empty()) return false;
  if (bLoadOnlyWhenPlaying && !IsLoaded()) Reload();
  // Tells Seek that Play is under way. Without it, a seek that stops the sound would call Play,
  // which would seek again.
  bInPlay = true;
  const bool played = PlayLoadedSound(sAudioFile, loop, restart);
  if (played) {
    // The volume belongs to the shared sound, so this player's own value is put on it at each
    // successful start.
    SetSoundVolume(sAudioFile, fVolume);
    RGUIVolumeControl* volume = RGUIVolumeControl::GetShared();
    // The shared volume control is made when there is none or the earlier one is gone, and then
    // moved to this player.
    if (!volume || !IsControlAlive(volume, RGUIVolumeControl::kType)) {
      volume = new RGUIVolumeControl(bUseDPI);
    }
    volume->Attach(this, kVolumeSide);
  }
  const uint64_t length = GetSoundLength(sAudioFile);
  SetSliderRange(static_cast<float>(length), 0);
  uint64_t position = 0;
  // The range was just set with value 0, so this holds when the length is 0: there is nothing to
  // seek through, and the position stays 0.
  if (pSlider->fVal >= pSlider->fMax) {
    pSlider->fVal = 0;
  } else {
    // Resuming within the last second starts over: with a length of 60000, a remembered 59200
    // becomes 0, while 58000 is kept. Sounds of 1000 ms or less skip this test and rely on the
    // next one.
    if (pSlider->fMax > 1000 && static_cast<float>(uPosition) >= pSlider->fMax - 1000) {
      uPosition = 0;
    }
    // A position at or past the end (a short sound that ran out) has
    // nothing left to play.
    if (uPosition >= length) uPosition = 0;
    position = restart ? 0 : uPosition;
    pSlider->fVal = static_cast<float>(position);
  }
  Seek(position);
  bInPlay = false;
  ShowIcon(kPauseIcon);
  ShowFileName();
  ShowLength(length);
  Invalidate();
  // Tick follows the position of activated players only, so a player started by code has to be
  // activated too.
  if (!bActivated) SetActivated(true, nullptr, true, true);
  return played;
}

bool RGUIAudioPlayer::Pause(bool showPlayIcon) {
  if (sAudioFile.empty()) return false;
  // A stopped WAV sound has rewound and without a sound the engine answers
  // 0: the position is taken only from a sound that plays, the volume only
  // from one that is loaded.
  if (IsPlaying()) uPosition = GetSoundPosition(sAudioFile);
  if (IsLoaded()) fVolume = GetSoundVolume(sAudioFile);
  bWasPlaying = false;
  if (showPlayIcon) ShowIcon(kPlayIcon);
  // Stopping comes after position and volume have been saved, because the next Play starts from
  // those two fields.
  const bool stopped = StopSound(sAudioFile);
  RGUIVolumeControl* volume = RGUIVolumeControl::GetShared();
  // The volume control is let go only if the engine reports that the sound was stopped.
  if (stopped && volume && IsControlAlive(volume, RGUIVolumeControl::kType)) volume->Detach();
  return stopped;
}

bool RGUIAudioPlayer::ReleaseSound(bool stopFirst) {
  if (sAudioFile.empty()) return false;
  // Needed for a release without stopping, where Pause is not called to save the position.
  if (IsPlaying()) uPosition = GetSoundPosition(sAudioFile);
  if (stopFirst) Pause(true);
  bool released = false;
  // A player holding no reference releases nothing, so it cannot give back one that belongs to
  // another player of the same file.
  if (iReferences > 0) {
    released = ReleaseSoundReference(sAudioFile);
    --iReferences;
  }
  if (stopFirst) ShowIcon(kPlayIcon);
  return released;
}

bool RGUIAudioPlayer::Seek(uint64_t ms) {
  if (sAudioFile.empty()) return false;
  // Asked before the position is set, because setting it may stop the sound; comparing before and
  // after shows whether it has to be started again.
  const bool wasPlaying = IsSoundPlaying(sAudioFile);
  SetSoundPosition(sAudioFile, ms);
  // Play seeks as its last step: playing again from there would seek again.
  if (wasPlaying && !bInPlay && !IsSoundPlaying(sAudioFile)) {
    Play(IsSoundLooping(sAudioFile), false);
  }
  return true;
}

bool RGUIAudioPlayer::IsLoaded() const {
  return !sAudioFile.empty() && IsSoundLoaded(sAudioFile);
}

bool RGUIAudioPlayer::IsPlaying() const {
  return !sAudioFile.empty() && IsSoundPlaying(sAudioFile);
}

void RGUIAudioPlayer::SetShowMilliseconds(bool on) {
  bShowMilliseconds = on;
  // A paused WAV sound has rewound: a paused player shows where it paused.
  const uint64_t position = sAudioFile.empty() ? 0
                            : IsPlaying()       ? GetSoundPosition(sAudioFile)
                                                : uPosition;
  const uint64_t length = sAudioFile.empty() ? 0 : GetSoundLength(sAudioFile);
  // Both texts are renewed at once, since Tick does not refresh the position of a player at rest.
  ShowPosition(position);
  ShowLength(length);
}

void RGUIAudioPlayer::Repoint(const std::u16string& path) {
  if (path == sAudioFile || sAudioFile.empty()) return;
  if (IsLoaded()) fVolume = GetSoundVolume(sAudioFile);
  // The player takes as many references on the new path as it held on the old one: with 2 held,
  // two are released and two loads are tried. Failed loads are not counted, so later releases
  // still match.
  const int held = iReferences;
  for (; iReferences > 0; --iReferences) ReleaseSoundReference(sAudioFile);
  sAudioFile = path;
  for (int i = 0; i < held; ++i) {
    if (RSound::Load(path)) ++iReferences;
  }
  ShowFileName();
  Invalidate();
}

// ---- Commands, input, activation ----

bool RGUIAudioPlayer::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/,
                                void* /*data2*/) {
  if (id == kSeekCommand) {
    const int32_t value = RGUISliderH::ValueToInt(pSlider->fVal);
    // The slider counts in milliseconds, and a negative value becomes 0. uPosition is set before
    // Seek because a restart from there goes through Play, which starts at uPosition.
    uPosition = value < 0 ? 0 : static_cast<uint64_t>(value);
    Seek(uPosition);
    ShowPosition(uPosition);
    return true;
  }
  if (id == kPlayCommand) {
    // The sound is asked, not the player: if another player of the same file has started it, this
    // button pauses it.
    if (!sAudioFile.empty() && IsSoundPlaying(sAudioFile)) {
      Pause(true);
    } else {
      Play(false, false);
    }
    return true;
  }
  return false;
}

bool RGUIAudioPlayer::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool fromParent) {
  if (event == nullptr || !bVisible) return false;
  const RRectF own = OwnRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  const bool wasActivated = bActivated;
  // The slider is offered the event first and the button only if the slider declines; both work
  // relative to the player's own rectangle.
  bool taken = pSlider->HandleInput(own, scale, event, true);
  if (!taken) taken = pPlayButton->HandleInput(own, scale, event, true);
  if (taken) {
    // Input taken by a part may have deactivated the player on the way. It is activated again, as
    // OnDeactivated would otherwise leave it paused and disabled.
    if (wasActivated && !bActivated) SetActivated(true, nullptr, true, true);
    return true;
  }
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

bool RGUIAudioPlayer::OnActivated(bool /*bInvalidate*/) {
  SetEnabled(true, false);
  pPlayButton->SetEnabled(true, false);
  pSlider->SetEnabled(true, false);
  AddToTopLayer(this);
  return true;
}

bool RGUIAudioPlayer::OnDeactivated(bool /*bInvalidate*/) {
  // A player that loses activation stops its sound; Pause saves the position, so a later Play can
  // go on from there.
  Pause(true);
  SetDisabled(true, false);
  pPlayButton->SetDisabled(true, false);
  pSlider->SetDisabled(true, false);
  QueueRemoveFromTopLayer(false);
  return true;
}

void RGUIAudioPlayer::OnLanguageChanged() { InvalidateAll(false); }

bool RGUIAudioPlayer::HasText() const { return pFileLine->HasText(); }

// ---- Tick ----

bool RGUIAudioPlayer::Tick() {
  // Cheap tests first: a map holds many players and most of them rest.
  if (bActivated && !sAudioFile.empty() && IsSoundPlaying(sAudioFile)) {
    const uint64_t position = GetSoundPosition(sAudioFile);
    ShowPosition(position);
    pSlider->fVal = static_cast<float>(position);
    pSlider->Invalidate();
    // Marks that the sound was running, so that the first tick after its end enters the branch
    // below; that branch clears the mark and therefore runs once per stop.
    bWasPlaying = true;
    uLastPlayTime = static_cast<uint64_t>(RAppClock::GetFrameTime());
  } else if (bWasPlaying) {
    // The end of the sound, or a stop from elsewhere: where the sound now
    // stands is remembered.
    bWasPlaying = false;
    if (IsLoaded()) uPosition = GetSoundPosition(sAudioFile);
    Pause(true);
  }
  if (bLoadOnlyWhenPlaying && uLastPlayTime != 0 && !sAudioFile.empty() &&
      IsSoundLoaded(sAudioFile) && !IsSoundPlaying(sAudioFile)) {
    const int64_t now = RAppClock::GetFrameTime();
    // The wait counts from the last frame in which this player saw its sound playing. Any further
    // playing frame moves that time forward, so only an unbroken rest longer than kReleaseAfterMs
    // releases the sound.
    if (now - static_cast<int64_t>(uLastPlayTime) > kReleaseAfterMs) {
      ReleaseSound(true);
      // Zero means that no release is pending; the next playing frame sets the time again.
      uLastPlayTime = 0;
    }
  }
  const bool result = RGUIControl::Tick();
  // The parts take input and move only while the player is activated.
  if (bActivated) TickChildren();
  return result;
}
