// The one place where the stb image decoder and resampler are compiled.
// Their buffers come from the C allocator, so callers release them with
// free(). The resampler reports its progress through the hook of
// RImageResize.
#include <cstdlib>

#include "render/RImageResize.h"

// Decoding and resampling are hot loops over every pixel of a photo; they
// are optimised even in debug builds, where they would otherwise take
// seconds per image.
#pragma GCC optimize("O2")

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"

// Only the formats a picture of a map comes in (the picture picker's
// "jpg|jpeg|png|tga|bmp|gif"); the others' decoders are not built, so a
// file in another format, whatever its name, is refused.
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
// Matches RImg::kMaxImageSide: a second guard behind the header check.
#define STBI_MAX_DIMENSIONS 32768
#define STBI_MALLOC(size) malloc(size)
#define STBI_REALLOC(pointer, size) realloc(pointer, size)
#define STBI_FREE(pointer) free(pointer)
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STBIR_MALLOC(size, context) ((void)(context), malloc(size))
#define STBIR_FREE(pointer, context) ((void)(context), free(pointer))
#define STBIR_PROGRESS_REPORT(fraction) RImageResizeProgress(fraction)
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#pragma GCC diagnostic pop
