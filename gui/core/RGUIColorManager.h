#pragma once
// The user interface's skins: "Day" and "Night", twelve colours each, and
// the current one. RGUIColorManager is a process-wide singleton made on
// first use; any thread may use it. Every read or write of the current skin
// and of the table holds "RGUIColorManager::mtxColorManager", and only while
// a colour or a skin is copied: readers get copies, never references into
// the manager. The user's choice lives in the settings store ("Graphics",
// "UI", "Skin"), written after the lock is released, so this lock is never
// held while the settings lock is taken. An unknown skin name is refused
// (false) and changes nothing.
//
// Switching the skin changes only the manager; controls pick the new
// colours up when they next apply their skin (ApplySkinToAllViews).
#include <map>
#include <string>

#include "foundation/RColorRGBA.h"
#include "foundation/RMutex.h"

// One skin: its name and its twelve colours.
struct RSkinColors {
  // The colours' indices, in the order of the fields below.
  enum Index : int {
    kBackground = 0,
    kMenu,
    kContent,
    kAccent,
    kAccentDark,
    kAccentLight,
    kWarning,
    kText,
    kTextDim,
    kGrey,
    kOnAccent,
    kLightGrey,
    kColorCount
  };

  std::u16string name;
  RColorRGBA background{0, 0, 0, 255};
  RColorRGBA menu{0, 0, 0, 255};
  RColorRGBA content{0, 0, 0, 255};
  RColorRGBA accent{0, 0, 0, 255};
  RColorRGBA accentDark{0, 0, 0, 255};
  RColorRGBA accentLight{0, 0, 0, 255};
  RColorRGBA warning{0, 0, 0, 255};
  RColorRGBA text{0, 0, 0, 255};
  RColorRGBA textDim{0, 0, 0, 255};
  RColorRGBA grey{0, 0, 0, 255};
  RColorRGBA onAccent{0, 0, 0, 255};
  RColorRGBA lightGrey{0, 0, 0, 255};

  // The colour at an index of Index; the no-colour (0, 0, 0, 0) outside.
  RColorRGBA GetColor(int index) const;
};

class RGUIColorManager {
 public:
  RGUIColorManager(const RGUIColorManager&) = delete;
  RGUIColorManager& operator=(const RGUIColorManager&) = delete;

  // The single instance, made on first use and destroyed at exit.
  static RGUIColorManager& GetInstance();

  // Makes the named skin (case-sensitive: "Day", "Night") current and
  // stores the choice; false, with nothing changed, for another name.
  bool SetSkin(const std::u16string& name);

  RColorRGBA GetBackgroundColor() const;
  RColorRGBA GetMenuColor() const;
  RColorRGBA GetTextColor() const;
  // Any colour of the current skin by RSkinColors::Index; (0, 0, 0, 0)
  // outside 0..11.
  RColorRGBA GetColor(int index) const;
  // A copy of the whole current skin.
  RSkinColors GetCurrentSkin() const;

  // For tests only: runs the construction again (both skins, then the
  // stored choice) against the current settings store, as a fresh process
  // would.
  void ResetForTests();

 protected:
  RGUIColorManager();
  ~RGUIColorManager() = default;

  // The construction: both skins, then the stored choice.
  void Initialize();
  // Fills the table with both skins; leaves "Night" current.
  void InitSkins();

  mutable RMutex mtxColorManager;
  RSkinColors currentSkin;
  std::map<std::u16string, RSkinColors> skins;
};

// The current skin's colours, each a copy taken under the manager's lock.
RColorRGBA SkinBackground();
RColorRGBA SkinMenu();
RColorRGBA SkinContent();
RColorRGBA SkinAccent();
RColorRGBA SkinAccentDark();
RColorRGBA SkinAccentLight();
RColorRGBA SkinWarning();
RColorRGBA SkinText();
RColorRGBA SkinTextDim();
RColorRGBA SkinGrey();
RColorRGBA SkinOnAccent();
RColorRGBA SkinLightGrey();

// What reads on a fill of this colour: white on a dark one (r + g + b below
// 385), dark grey (20, 20, 20) on any other.
RColorRGBA ContrastingColor(const RColorRGBA& fill);
