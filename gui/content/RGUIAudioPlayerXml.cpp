// The audio player's XML form and its copy.
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RImageViewPaths.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUISliderH.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

// Stands in for a colour attribute that the tag does not have.
const RColorRGBA kOpaqueBlack(0, 0, 0, 255);

// The map's copy of a player's file is missing: the first of the named
// source, the open job's and the save job's copies that exists is copied
// there. Sources are taken only from inside the data folder; any other
// counts as missing.
void RestoreAudioFile(const std::u16string& stored, const std::u16string& fileName,
                      const std::u16string& target) {
  // Leftover job copies are looked up by plain file name under the .TEMP folder, after the source
  // named in the XML.
  const std::u16string work = RFile::CombinePath(RFile::GetAppDataFolder(), u".TEMP", u'/');
  const std::u16string sources[3] = {
      RImageViewPaths::ResolveInsideDataFolder(stored),
      RImageViewPaths::ResolveInsideDataFolder(work + u"/Loading/Audio/" + fileName),
      RImageViewPaths::ResolveInsideDataFolder(work + u"/Saving/Audio/" + fileName),
  };
  for (const std::u16string& source : sources) {
    // An empty path is a source that was refused. The target folder is created only once a source
    // has been found, and a copy that fails moves on to the next source. Nothing is reported back,
    // so LoadXml tests for the file again.
    if (source.empty() || !RFile::FileExists(source)) continue;
    RFile::CreateFolderTree(RFile::GetFolderPath(target));
    if (RFile::CopyFile(source, target, true)) return;
  }
}

}  // namespace

RXMLTag* RGUIAudioPlayer::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (tag == nullptr) return nullptr;
  // The flags are written only when on, because LoadXml reads an absent one as false. That
  // includes bShowMilliseconds, although a newly built player starts with it on.
  if (bShowMilliseconds) tag->SetAttribute(u"bShowMilliseconds", u"1");
  if (bLoadOnlyWhenPlaying) tag->SetAttribute(u"bLoadOnlyWhenPlaying", u"1");
  tag->SetAttributeColor(u"cBackgroundColor", cBackgroundColor);
  tag->SetAttributeColor(u"cFileTextColor", cFileTextColor);
  tag->SetAttributeColor(u"cTimeTextColor", cTimeTextColor);
  // Two forms of the path are saved: the plain name, from which LoadXml rebuilds the path in the
  // map's Audio folder, and the source from which the file can be fetched if that copy is gone.
  tag->SetAttribute(u"sAudioFile", RImageViewPaths::PlainFileName(sAudioFile));
  tag->SetAttribute(u"sSourcePath", RImageViewPaths::ToStored(sAudioFile));
  tag->SetAttributeUTF8(u"fAudioVolume", RStringUtils::DoubleToString(fVolume));
  const bool hasFile = !sAudioFile.empty();
  // Length and position are asked of the engine under the file's path, so they are those of the
  // sound shared by every player of this file; without a file both are 0.
  tag->SetAttributeUInt64(u"uDuration", hasFile ? GetSoundLength(sAudioFile) : 0);
  tag->SetAttributeUInt64(u"uPosition", hasFile ? GetSoundPosition(sAudioFile) : 0);
  return tag;
}

bool RGUIAudioPlayer::LoadXml(RXMLTag* tag) {
  RGUIControl::LoadXml(tag);
  // The base has already seen the null tag; the player's own fields stay as they were, and the
  // answer is still true.
  if (tag == nullptr) return true;
  bShowMilliseconds = tag->GetAttributeBool(u"bShowMilliseconds", false);
  bLoadOnlyWhenPlaying = tag->GetAttributeBool(u"bLoadOnlyWhenPlaying", false);
  cBackgroundColor = tag->GetAttributeColor(u"cBackgroundColor", kOpaqueBlack);
  cFileTextColor = tag->GetAttributeColor(u"cFileTextColor", kOpaqueBlack);
  cTimeTextColor = tag->GetAttributeColor(u"cTimeTextColor", kOpaqueBlack);
  backShape.SetBackColor(cBackgroundColor);
  txtPosition.SetTextColor(cTimeTextColor);
  txtLength.SetTextColor(cTimeTextColor);
  pFileLine->SetTextColor(cFileTextColor);

  // A player read again gives back what it held.
  if (!sAudioFile.empty()) {
    // References are given back by name, so this has to happen before sAudioFile changes. The
    // count ends at 0, ready for the load below.
    for (; iReferences > 0; --iReferences) ReleaseSoundReference(sAudioFile);
  }
  const std::u16string* stored = tag->GetAttribute(u"sAudioFile");
  const std::u16string fileName = stored ? RImageViewPaths::PlainFileName(*stored) : u"";
  const std::u16string cacheFolder = GetDocumentCacheFolder();
  if (fileName.empty()) {
    sAudioFile.clear();
  } else if (cacheFolder.empty()) {
    // Outside a map nothing can be stored or played; the name is kept for
    // the next save.
    sAudioFile = fileName;
  } else {
    sAudioFile = RFile::CombinePath(RFile::CombinePath(cacheFolder, u"Audio", u'/'), fileName,
                                    u'/');
    // A name without an extension counts as not present even if such a file exists. A copy is
    // fetched only when the tag also names a source.
    const bool present = !RFile::GetExtension(sAudioFile).empty() && RFile::FileExists(sAudioFile);
    const std::u16string* source = tag->GetAttribute(u"sSourcePath");
    if (!present && source) RestoreAudioFile(*source, fileName, sAudioFile);
    // The file is tested again because the restore may have failed. Only a successful load adds a
    // reference, so the count matches what has to be released later; on failure the path stays set
    // and the next save still writes the name.
    if (RFile::FileExists(sAudioFile) && RSound::Load(sAudioFile)) ++iReferences;
  }
  ShowFileName();
  fVolume = tag->GetAttributeFloat(u"fAudioVolume", 0.5f);
  // The length and position to show come from the tag, not from the engine, so they do not depend
  // on the load above.
  const uint64_t duration = tag->GetAttributeUInt64(u"uDuration", 0);
  SetSliderRange(static_cast<float>(duration), 0);
  ShowLength(duration);
  ShowPosition(tag->GetAttributeUInt64(u"uPosition", 0));
  bLayoutPending = true;
  Invalidate();
  return true;
}

void RGUIAudioPlayer::CopyProperties(const RGUIAudioPlayer& other) {
  if (&other == this) return;
  // Stops and releases the old sound while sAudioFile still names it; the load below replaces that
  // name.
  ReleaseSound(true);
  if (!other.sAudioFile.empty()) {
    LoadAudioFile(other.sAudioFile);
  } else {
    sAudioFile.clear();
  }
  cBackgroundColor = other.cBackgroundColor;
  cFileTextColor = other.cFileTextColor;
  cTimeTextColor = other.cTimeTextColor;
  *pPlayButton = *other.pPlayButton;
  pSlider->CopyProperties(*other.pSlider);
  RGUIEditTextSingleline::CopyProperties(*pFileLine, *other.pFileLine);
  // The copied parts report to this player, not to the source.
  pPlayButton->commandReceiver = this;
  pSlider->commandReceiver = this;
  txtPosition = other.txtPosition;
  txtLength = other.txtLength;
  bLoadOnlyWhenPlaying = other.bLoadOnlyWhenPlaying;
  // The load above took a reference for this player. It is kept only if the sound, which the
  // source may be sharing, is playing right now.
  if (IsLoaded() && !IsPlaying()) ReleaseSound(true);
  bShowMilliseconds = other.bShowMilliseconds;
  backShape = other.backShape;
  bLayoutPending = true;
  RGUIControl::CopyFrom(&other);
}
