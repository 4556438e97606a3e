#pragma once
// The catalogue of embedded images that sprites show: one animation group
// per asset folder, one animation sequence per image in it. An image's file
// name may describe a sprite sheet and its timing: "Spinner(4x2){40}.png"
// is the sequence "Spinner" of 4 columns and 2 rows at 40 ms per frame.
// The catalogue is built from image headers only; textures are made per
// group. Everything here runs on the main thread and takes no lock.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "render/RTexture.h"

// One image of a group. Sprites point to these records and never own them.
struct RAnimationSequence {
  std::u16string name;       // file name without extension and markers
  std::u16string assetPath;  // the asset's file name, e.g. "GUI/Misc/WhitePixel.png"
  uint32_t textureId = kNoTexture;
  // Its group is loaded but the texture is made when the image is first
  // drawn (RAnimation::TextureOf): most images of a group are never drawn
  // in a session, and their textures were most of the memory the start-up
  // groups took.
  bool textureOnDraw = false;
  float frameOriginX = 0;
  float frameOriginY = 0;
  float textureWidth = 0;
  float textureHeight = 0;
  float frameWidth = 0;   // texture width / columns
  float frameHeight = 0;  // texture height / rows
  int32_t columns = 1;
  int32_t rows = 1;
  int32_t frameDuration = 100;  // milliseconds per frame
};

// One asset folder, e.g. "Icons/Simple/64x64".
struct RAnimationGroup {
  std::u16string name;
  bool loaded = false;
  bool loadOnFirstDraw = false;  // see RAnimation::SetLoadOnFirstDraw
  std::set<std::u16string> tags;  // of the group's first image
  std::map<std::u16string, RAnimationSequence> sequences;
};

// What the naming rules make of one asset file name.
struct RAnimationAssetName {
  std::u16string groupName;
  std::u16string sequenceName;
  std::set<std::u16string> tags;
  int32_t columns = 1;
  int32_t rows = 1;
  int32_t frameDuration = 100;
};

class RAnimation {
 public:
  RAnimation() = delete;

  // Rebuilds the catalogue from the asset table; true.
  static bool EnumerateAnimations(const std::u16string& rootFolder);
  // Builds the font map (RFont::EnumerateFonts); start-up calls it right
  // after EnumerateAnimations. True.
  static bool EnumerateFonts(const std::u16string& rootFolder);
  // The naming rules: false for files that are not images of the catalogue
  // (other extensions, fonts, images at the top of the asset tree).
  static bool ParseAssetName(const std::u16string& fileName, const std::u16string& rootFolder,
                             RAnimationAssetName& out);

  static RAnimationGroup* FindAnimation(const std::u16string& groupName);
  // Changes whenever a group is stored or the catalogue emptied, so that
  // found groups and sequences held with it are known to be still there.
  static uint64_t CatalogueGeneration();
  static RAnimationSequence* FindSequence(const std::u16string& groupName,
                                          const std::u16string& sequenceName);
  // Whether the group of the path's folder has the sequence of its last
  // component without extension.
  static bool SequenceExists(const std::u16string& assetPath);

  // Loads a group (main thread): each image's texture is made at its first
  // draw (TextureOf). False for an unknown group. The name is appended to
  // the loaded-group list in any case.
  static bool LoadAnimation(const std::u16string& groupName);
  static bool LoadAnimations(const std::vector<std::u16string>& names);
  // Starts decoding the images of a group that is not loaded yet on a worker
  // thread, for the LoadAnimation that follows (RGroupDecoder). Main thread;
  // false when there is nothing to decode or an unknown group.
  static bool DecodeAhead(const std::u16string& groupName);
  // Leaves a group unloaded until a sprite draws one of its images: the
  // sprite asks for it (LoadForDraw) and the group loads before that draw,
  // so no frame shows the image missing. False for an unknown group.
  static bool SetLoadOnFirstDraw(const std::u16string& groupName);
  // Loads a group marked to load on first draw and not loaded yet; only on
  // the main thread once the graphics are set up (a sprite asked elsewhere
  // finds no texture, as before). Whether it loaded the group now.
  static bool LoadForDraw(RAnimationGroup* group);
  // The texture to draw the image with, made now when the image waits for
  // its first draw (on the main thread, the one that draws; elsewhere none
  // is made).
  // kNoTexture when there is none, as for an image that does not decode.
  static uint32_t TextureOf(RAnimationSequence* sequence);
  // Deletes the image's texture and leaves it to be made again at its next
  // draw (images shown only for a while, such as the loading screen's).
  // False when it had none.
  static bool ReleaseTexture(RAnimationSequence* sequence);
  // The image has a texture or gets one when it is first drawn.
  static bool HasTextureForDraw(const RAnimationSequence* sequence) {
    return sequence && (sequence->textureId != kNoTexture || sequence->textureOnDraw);
  }
  // Deletes the textures of a group; false for an unknown group.
  static bool UnloadAnimation(const std::u16string& groupName);
  // With no list: every group. Then, on the main thread, every queued
  // texture, framebuffer and renderbuffer deletion is carried out.
  static bool UnloadAnimations(const std::vector<std::u16string>* names);
  // After the OpenGL context was recreated: every group is loaded again.
  static bool ReloadAllTextures();
  // Empties the catalogue and the loaded-group list (textures untouched).
  static void Shutdown();

  // The names in the order of LoadAnimation calls (a name may repeat).
  static const std::vector<std::u16string>& GetLoadedGroups();
  static const std::map<std::u16string, RAnimationGroup>& GetGroups();
};
