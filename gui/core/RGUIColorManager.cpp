/*
 * Holds the colour values of both skins and serves colours from the current one. Construction
 * fills the table, then looks up the stored skin name; SetSkin does the same lookup for a new
 * name, stores it and marks the frame for redrawing. The free Skin functions fetch the singleton
 * and copy one colour through GetColor. Colours are matched by position, so RSkinColors::Index,
 * kFields and both colour tables must keep one order.
 */
#include "gui/core/RGUIColorManager.h"

#include "foundation/RSettings.h"
#include "render/RFrameDamage.h"

namespace {

const char16_t kSection[] = u"Graphics";
const char16_t kGroup[] = u"UI";
const char16_t kKey[] = u"Skin";
const char16_t kDay[] = u"Day";
const char16_t kNight[] = u"Night";

// The fields in index order.
constexpr RColorRGBA RSkinColors::*kFields[RSkinColors::kColorCount] = {
    &RSkinColors::background, &RSkinColors::menu,       &RSkinColors::content,
    &RSkinColors::accent,     &RSkinColors::accentDark, &RSkinColors::accentLight,
    &RSkinColors::warning,    &RSkinColors::text,       &RSkinColors::textDim,
    &RSkinColors::grey,       &RSkinColors::onAccent,   &RSkinColors::lightGrey};

// Copies by position through kFields; the skin's name is left alone.
void SetColors(RSkinColors& skin, const RColorRGBA (&colors)[RSkinColors::kColorCount]) {
  for (int i = 0; i < RSkinColors::kColorCount; ++i) skin.*kFields[i] = colors[i];
}

constexpr RColorRGBA kDayColors[RSkinColors::kColorCount] = {
    {202, 214, 222, 255}, {220, 230, 250, 255}, {255, 255, 255, 255}, {77, 112, 165, 255},
    {47, 82, 155, 255},   {60, 160, 235, 255},  {250, 0, 0, 255},     {20, 20, 20, 255},
    {70, 70, 70, 255},    {100, 100, 100, 255}, {255, 255, 255, 255}, {235, 235, 235, 255}};

constexpr RColorRGBA kNightColors[RSkinColors::kColorCount] = {
    {60, 60, 60, 255},    {35, 35, 35, 255},    {10, 10, 10, 255},    {77, 112, 165, 255},
    {47, 82, 155, 255},   {60, 160, 235, 255},  {180, 30, 30, 255},   {240, 240, 240, 255},
    {140, 140, 140, 255}, {100, 100, 100, 255}, {255, 255, 255, 255}, {235, 235, 235, 255}};

void StoreChoice(const std::u16string& name) {
  // Empty means that no known skin was found, so the stored setting stays as it is.
  if (name.empty()) return;
  RSettings::SetString(kSection, kGroup, kKey, name);
  RSettings::Save();
}

}  // namespace

RColorRGBA RSkinColors::GetColor(int index) const {
  if (index < 0 || index >= kColorCount) return RColorRGBA();
  return this->*kFields[index];
}

RGUIColorManager::RGUIColorManager() : mtxColorManager("RGUIColorManager::mtxColorManager") {
  Initialize();
}

RGUIColorManager& RGUIColorManager::GetInstance() {
  // The first caller runs the constructor, settings access included; C++ makes other threads wait
  // until it has finished.
  static RGUIColorManager instance;
  return instance;
}

void RGUIColorManager::Initialize() {
  {
    // This scope ends before InitSkins, which takes the same lock itself.
    RMutexLock lock(mtxColorManager);
    currentSkin = RSkinColors();
    skins.clear();
  }
  InitSkins();

  const std::u16string stored = RSettings::GetString(kSection, kGroup, kKey, kNight);
  std::u16string chosen;
  {
    RMutexLock lock(mtxColorManager);
    auto found = skins.find(stored);
    // An unknown stored name leaves chosen empty and the Night skin from InitSkins current.
    if (found != skins.end()) {
      currentSkin = found->second;
      chosen = found->first;
    }
  }
  StoreChoice(chosen);
}

void RGUIColorManager::InitSkins() {
  RMutexLock lock(mtxColorManager);
  currentSkin.name = kDay;
  SetColors(currentSkin, kDayColors);
  skins[kDay] = currentSkin;
  // currentSkin is reused as the working copy; SetColors overwrites all twelve fields, so nothing
  // of Day remains. Night comes last because it is then the fallback for an unknown stored name.
  currentSkin.name = kNight;
  SetColors(currentSkin, kNightColors);
  skins[kNight] = currentSkin;
}

void RGUIColorManager::ResetForTests() { Initialize(); }

bool RGUIColorManager::SetSkin(const std::u16string& name) {
  std::u16string chosen;
  {
    RMutexLock lock(mtxColorManager);
    auto found = skins.find(name);
    if (found == skins.end()) return false;
    currentSkin = found->second;
    chosen = found->first;
  }
  StoreChoice(chosen);
  // Marked even when the named skin was already current, as no comparison is made.
  RFrameDamage::Mark();
  return true;
}

RColorRGBA RGUIColorManager::GetBackgroundColor() const {
  return GetColor(RSkinColors::kBackground);
}
RColorRGBA RGUIColorManager::GetMenuColor() const { return GetColor(RSkinColors::kMenu); }
RColorRGBA RGUIColorManager::GetTextColor() const { return GetColor(RSkinColors::kText); }

RColorRGBA RGUIColorManager::GetColor(int index) const {
  RMutexLock lock(mtxColorManager);
  return currentSkin.GetColor(index);
}

RSkinColors RGUIColorManager::GetCurrentSkin() const {
  RMutexLock lock(mtxColorManager);
  return currentSkin;
}

namespace {
// Each call locks on its own, so two calls around a SetSkin may mix skins; GetCurrentSkin copies
// one whole skin at once.
RColorRGBA Current(int index) { return RGUIColorManager::GetInstance().GetColor(index); }
}  // namespace

RColorRGBA SkinBackground() { return Current(RSkinColors::kBackground); }
RColorRGBA SkinMenu() { return Current(RSkinColors::kMenu); }
RColorRGBA SkinContent() { return Current(RSkinColors::kContent); }
RColorRGBA SkinAccent() { return Current(RSkinColors::kAccent); }
RColorRGBA SkinAccentDark() { return Current(RSkinColors::kAccentDark); }
RColorRGBA SkinAccentLight() { return Current(RSkinColors::kAccentLight); }
RColorRGBA SkinWarning() { return Current(RSkinColors::kWarning); }
RColorRGBA SkinText() { return Current(RSkinColors::kText); }
RColorRGBA SkinTextDim() { return Current(RSkinColors::kTextDim); }
RColorRGBA SkinGrey() { return Current(RSkinColors::kGrey); }
RColorRGBA SkinOnAccent() { return Current(RSkinColors::kOnAccent); }
RColorRGBA SkinLightGrey() { return Current(RSkinColors::kLightGrey); }

RColorRGBA ContrastingColor(const RColorRGBA& fill) {
  // Alpha is ignored. Accent (77, 112, 165) sums to 354 and gets white; accentLight (60, 160, 235)
  // sums to 455 and gets dark grey.
  const bool dark = int(fill.r) + fill.g + fill.b < 385;
  return dark ? RColorRGBA(255, 255, 255, 255) : RColorRGBA(20, 20, 20, 255);
}
