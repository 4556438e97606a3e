#include "export/RPdfPngImage.h"

#include <hpdf.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t U32BE(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct PngData {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> zlib;  // the data chunks joined
};

// Reads the file's header and, when `withData`, its data chunks; false for
// anything but an 8-bit RGB PNG without interlacing.
bool ReadPng(const char* path, bool withData, PngData& png) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t head[8];
  bool ok = std::fread(head, 1, 8, file) == 8 && std::memcmp(head, kSignature, 8) == 0;
  bool header = false, ended = false;
  while (ok && !ended) {
    uint8_t chunk[8];
    if (std::fread(chunk, 1, 8, file) != 8) {
      ok = false;
      break;
    }
    const uint32_t length = U32BE(chunk);
    if (length > 0x7FFFFFFFu) {
      ok = false;
      break;
    }
    if (std::memcmp(chunk + 4, "IHDR", 4) == 0) {
      uint8_t h[13];
      ok = length == 13 && std::fread(h, 1, 13, file) == 13 && h[8] == 8 && h[9] == 2 &&
           h[10] == 0 && h[11] == 0 && h[12] == 0;
      png.width = U32BE(h);
      png.height = U32BE(h + 4);
      ok = ok && png.width > 0 && png.height > 0 && std::fseek(file, 4, SEEK_CUR) == 0;
      header = ok;
      if (!withData) break;
    } else if (std::memcmp(chunk + 4, "IDAT", 4) == 0 && header) {
      const size_t at = png.zlib.size();
      png.zlib.resize(at + length);
      ok = (length == 0 || std::fread(png.zlib.data() + at, 1, length, file) == length) &&
           std::fseek(file, 4, SEEK_CUR) == 0;
    } else if (std::memcmp(chunk + 4, "IEND", 4) == 0) {
      ended = true;
    } else if (!header || std::memcmp(chunk + 4, "PLTE", 4) == 0) {
      ok = false;  // the header comes first; RGB has no palette to honour
    } else {
      ok = std::fseek(file, static_cast<long>(length) + 4, SEEK_CUR) == 0;
    }
  }
  std::fclose(file);
  return ok && header && (!withData || (ended && !png.zlib.empty()));
}

// The image's record: its file and size, freed with the image.
struct PassThrough {
  std::string path;
  uint32_t width = 0, height = 0;
};

PassThrough* RecordOf(HPDF_Dict image) { return static_cast<PassThrough*>(image->attr); }

// The file's data into the stream as it stands, when the document is saved.
HPDF_STATUS BeforeWrite(HPDF_Dict image) {
  PassThrough* record = RecordOf(image);
  PngData png;
  if (record == nullptr || !ReadPng(record->path.c_str(), true, png) ||
      png.width != record->width || png.height != record->height) {
    return HPDF_SetError(image->error, HPDF_INVALID_PNG_IMAGE, 0);
  }
  HPDF_MemStream_FreeData(image->stream);
  return HPDF_Stream_Write(image->stream, png.zlib.data(), static_cast<HPDF_UINT>(png.zlib.size()));
}

// The filter is named here: the library names only filters it applies
// itself, and this stream is written as it stands.
HPDF_STATUS WriteFilter(HPDF_Dict /*image*/, HPDF_Stream stream) {
  return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

HPDF_STATUS AfterWrite(HPDF_Dict image) {
  HPDF_MemStream_FreeData(image->stream);
  return HPDF_OK;
}

void FreeRecord(HPDF_Dict image) {
  delete RecordOf(image);
  image->attr = nullptr;
}

}  // namespace

_HPDF_Dict_Rec* LoadPngImagePassThrough(_HPDF_Doc_Rec* doc, const std::string& path) {
  PngData png;
  if (doc == nullptr || !ReadPng(path.c_str(), false, png)) return nullptr;
  if (png.width > 0x7FFFFFFFu || png.height > 0x7FFFFFFFu) return nullptr;
  HPDF_Dict image = HPDF_DictStream_New(doc->mmgr, doc->xref);
  if (image == nullptr) return nullptr;
  image->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
  image->filter = HPDF_STREAM_FILTER_NONE;
  HPDF_Dict parms = HPDF_Dict_New(doc->mmgr);
  HPDF_STATUS ret = parms == nullptr ? HPDF_FAILD_TO_ALLOC_MEM : HPDF_OK;
  ret += HPDF_Dict_AddName(image, "Type", "XObject");
  ret += HPDF_Dict_AddName(image, "Subtype", "Image");
  ret += HPDF_Dict_AddNumber(image, "Width", static_cast<HPDF_INT32>(png.width));
  ret += HPDF_Dict_AddNumber(image, "Height", static_cast<HPDF_INT32>(png.height));
  ret += HPDF_Dict_AddName(image, "ColorSpace", "DeviceRGB");
  ret += HPDF_Dict_AddNumber(image, "BitsPerComponent", 8);
  if (parms != nullptr) {
    // Predictor 15: every row carries its own PNG filter type.
    ret += HPDF_Dict_AddNumber(parms, "Predictor", 15);
    ret += HPDF_Dict_AddNumber(parms, "Colors", 3);
    ret += HPDF_Dict_AddNumber(parms, "BitsPerComponent", 8);
    ret += HPDF_Dict_AddNumber(parms, "Columns", static_cast<HPDF_INT32>(png.width));
    ret += HPDF_Dict_Add(image, "DecodeParms", parms);
  }
  // The record is set even on failure: the document frees the image, and
  // with it the record, when it is freed.
  auto* record = new PassThrough{path, png.width, png.height};
  image->attr = record;
  image->free_fn = &FreeRecord;
  image->before_write_fn = &BeforeWrite;
  image->write_fn = &WriteFilter;
  image->after_write_fn = &AfterWrite;
  if (ret != HPDF_OK) {
    HPDF_ResetError(doc);
    return nullptr;
  }
  return image;
}
