#pragma once
// The table of embedded assets: asset name -> resource id and file name, and
// resource id -> bytes. Names are asset paths without extension
// ("Fonts/FNT/GotaRegular"), compared code unit by code unit.
//
// The bytes live in the generated library tarlen_assets_data, which installs
// its table before main; foundation itself carries no asset. A program that
// does not link that library sees an empty table. After start-up the table
// is only read, from any thread, without a lock.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class RAssetRegistry {
 public:
  RAssetRegistry() = delete;

  // One embedded file. `data` is null when the file has no bytes in this
  // build (content still to come); a present empty file has data and size 0.
  struct Entry {
    int32_t id;
    const char16_t* name;
    const char16_t* fileName;
    const uint8_t* data;
    uint64_t size;
  };

  // Empties the table, then registers the entries in order: a name given
  // again takes the later entry's id and file name.
  static bool Install(const Entry* entries, size_t count);

  // The resource id registered for exactly this name; 0 when none.
  static int32_t GetResourceId(const std::u16string& name);

  // The bytes of a resource, read-only and valid for the whole run; false
  // when no resource with that id is embedded.
  static bool FindResource(int32_t id, const uint8_t*& data, uint64_t& size);

  // Name -> file name ("App/CopyrightText" -> "App/CopyrightText.xcf").
  static const std::map<std::u16string, std::u16string>& GetFileNames();

  // Lets go of the pages of embedded bytes read so far (start-up reads the
  // header of every image, the fonts' tables and the language table, some
  // megabytes the next screens do not read again); the next read, from any
  // thread, gets them back from the program file unchanged. Only when every
  // resource lies in one read-only mapping of a file: anywhere else (a table
  // installed from the heap) the pages would lose their contents. False
  // when nothing was let go.
  static bool ReleaseReadPages();
};
