#pragma once
// RProgramBinaryStore: linked GL programs kept between runs in the user's
// cache folder, as the driver's own binaries of them. A program made from a
// kept binary skips compiling: the driver's compiler sets up its library of
// built-in functions at the first compile of a context (some 80 ms and 7
// MiB of fresh pages under the software renderer) even when its own shader
// cache then finds the program ready, and every start paid that again.
//
// One file per pair of sources (after the legacy rewrite). The file holds
// the driver's vendor, renderer and version strings and both sources whole,
// so a file is used only for exactly those; a driver that refuses the
// binary (another build of it) answers with a failed link and the caller
// builds from the sources, which then replaces the file. Main thread with
// the context current; nothing here is needed for drawing: any failure
// only means building from the sources.
#include <cstdint>
#include <string>

class RProgramBinaryStore {
 public:
  RProgramBinaryStore() = delete;

  // A new linked program made from the kept binary of these sources; 0 when
  // none is kept, it was written for another driver or sources, or the
  // driver refused it (the program object is deleted then).
  static uint32_t Load(const std::string& vertexSource, const std::string& fragmentSource);

  // Keeps the binary of a program just linked from these sources (before
  // any uniform is set: the binary carries the values of the moment).
  // False when the driver gives no binary or the file cannot be written.
  static bool Store(uint32_t program, const std::string& vertexSource,
                    const std::string& fragmentSource);

  // The file that keeps the binary of these sources for the current
  // context's driver; empty without a cache folder.
  static std::u16string FileOf(const std::string& vertexSource, const std::string& fragmentSource);
};
