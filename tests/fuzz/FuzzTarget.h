#pragma once
// One reader under the fuzz driver: where its seeds come from, the tokens of
// its grammar, and the run of one case. Seeds are made in the driver's own
// process with the program's writers (and taken from the asset pack); a case
// runs in a child process of its own, in an empty folder that is its current
// folder, with time and memory limits. A run returns normally when the code
// handled the input soundly (refusing it is sound); it reports a broken
// promise (a round trip that changes the data, a file written outside its
// folder) through FuzzFail, which ends the child with a message the driver
// records. Crashes and sanitizer reports end the child by themselves.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzMutator.h"

class RXMLTag;

class RFuzzTarget {
 public:
  virtual ~RFuzzTarget() = default;
  virtual const char* Name() const = 0;
  // Seeds for the mutations; `scratch` is an empty folder the writers may use.
  virtual void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string& scratch) = 0;
  // Pieces of the grammar the mutations insert.
  virtual std::vector<std::string> Tokens() const = 0;
  // Text formats also get numbers replaced by edge values.
  virtual bool Textual() const { return true; }
  // Repairs checksums after the mutations, now and then, so that cases
  // reach past them into the parser.
  virtual void Fixup(FuzzBytes& /*data*/, RFuzzRandom& /*random*/) const {}
  // One case, in the child; true when the reader accepted the input (the
  // driver counts them: mutations that are all refused test little).
  virtual bool Run(const FuzzBytes& data, const std::string& folder) = 0;
};

// Ends the child: the message goes to standard error behind the marker the
// driver looks for.
[[noreturn]] void FuzzFail(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline constexpr const char* kFuzzFailMarker = "FUZZ-INVARIANT: ";
inline constexpr int kFuzzFailExit = 77;
// Written by the child when the reader accepted the input.
inline constexpr const char* kFuzzAcceptedMarker = "FUZZ-ACCEPTED\n";

// ---- Helpers of the targets (FuzzSupport.cpp) ----
bool FuzzWriteFile(const std::string& path, const FuzzBytes& data);
bool FuzzReadFile(const std::string& path, FuzzBytes& data);
std::u16string FuzzWide(const std::string& utf8);
std::string FuzzNarrow(const std::u16string& text);
// The first difference between two trees (names, values, attributes, children
// in order), as a path and a description; empty when they are equal. A text
// followed by children may have gained the writer's CR LF, and texts compare
// by canonical equivalence (NFC), as a file's text is normalised on reading.
std::string FuzzTreeDifference(const RXMLTag& a, const RXMLTag& b);
// The root itself or the first descendant (pre-order) with that name.
const RXMLTag* FuzzFindTag(const RXMLTag& root, const std::u16string& name);
// Runs `work` in a child process and waits; true when it ended normally
// with status 0. For seeds whose writers keep process-wide state (the
// settings store caches its folder for the whole run).
bool FuzzRunInChild(const std::function<void()>& work);
// Every regular file below a folder, recursively.
std::vector<std::string> FuzzListFiles(const std::string& folder);
// Text for a message: printable ASCII kept, the rest as \xNN, cut at `limit`.
std::string FuzzPrintable(const std::string& bytes, size_t limit = 80);
std::string FuzzPrintable(const std::u16string& text, size_t limit = 80);

std::vector<std::unique_ptr<RFuzzTarget>> MakeXmlFuzzTargets();
std::vector<std::unique_ptr<RFuzzTarget>> MakeMediaFuzzTargets();
std::vector<std::unique_ptr<RFuzzTarget>> MakeTextFuzzTargets();
std::vector<std::unique_ptr<RFuzzTarget>> MakeControlFuzzTargets();
std::vector<std::unique_ptr<RFuzzTarget>> MakeStyleFuzzTargets();
