// The XML reader and writer against tinyxml2 on the same bytes: a map-like
// document of nested elements with attributes and non-ASCII text, at about
// 5 MB and 50 MB. Reading takes the UTF-8 bytes (from memory or from a
// file) to a tree, our side through the UTF-8 conversion with NFC; writing
// takes that tree to UTF-8 bytes (in memory or in a file).
//
// Every iteration runs both sides and the counters give the processor
// times, the peak heap of each side and the ratios (ours / tinyxml2). The
// peak is the most heap in use while the task runs, counting the tree that
// is built or written, measured by counting every allocation of the
// process.
//
// Fresh memory is very costly on some virtual machines (a first touch of a
// page can take tens of microseconds), which would make the times measure
// the order in which the two sides happen to get memory from the system. So
// the heap keeps what is freed (no trimming, no separate mappings) and one
// untimed round runs first; both sides then work in memory already touched.
// Set XML_PEER_COLD=1 to measure with the allocator's defaults instead.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"

// ---- Heap accounting: every allocation of the process passes here ----

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<int64_t> g_inUse{0};
std::atomic<int64_t> g_peak{0};

void Count(void* p) {
  if (p == nullptr) return;
  const int64_t now =
      g_inUse.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed) +
      static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void Uncount(void* p) {
  if (p != nullptr) {
    g_inUse.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  }
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  Count(p);
  return p;
}
void* calloc(size_t n, size_t size) {
  void* p = __libc_calloc(n, size);
  Count(p);
  return p;
}
void* realloc(void* old, size_t size) {
  Uncount(old);
  void* p = __libc_realloc(old, size);
  // A failed realloc leaves the old block in place.
  Count(p != nullptr || size == 0 ? p : old);
  return p;
}
void free(void* p) {
  Uncount(p);
  __libc_free(p);
}
void* memalign(size_t alignment, size_t size) {
  void* p = __libc_memalign(alignment, size);
  Count(p);
  return p;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* p = memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
}

namespace {

// Runs `task` and gives its time in seconds and the peak heap above `base`
// (the heap in use before the tree that the task reads or writes existed).
struct Measured {
  double seconds = 0;
  int64_t peak = 0;
};

// Processor time of this thread: the machine may be busy with other work.
double CpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename F>
Measured Measure(int64_t base, F&& task) {
  g_peak.store(g_inUse.load());
  const double start = CpuSeconds();
  task();
  Measured m;
  m.seconds = CpuSeconds() - start;
  m.peak = g_peak.load() - base;
  return m;
}

// ---- The document ----

const char* const kTitles[] = {
    "Caf\xC3\xA9 \xE2\x84\x96 1 \xE2\x80\x94 \xC3\xBC"
    "ber Stra\xC3\x9F"
    "e",
    "Plan d'\xC3\xA9t\xC3\xA9 & budget (draft)",
    "\xE6\x9D\xB1\xE4\xBA\xAC \xE4\xBC\x9A\xE8\xAD\xB0 2024",
    "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC notes",
    "\xD9\x85\xD8\xB4\xD8\xB1\xD9\x88\xD8\xB9 \xD8\xAE\xD8\xB7\xD8\xA9",
    "Quarterly goals <review>",
};
const char* const kTexts[] = {
    "Notes of the node: na\xC3\xAFve fa\xC3\xA7"
    "ade, se\xC3\xB1or and \xC3\x85ngstr\xC3\xB6m.",
    "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x9C\xAC\xE3\x81\xA8\xE6\x97\xA5\xE6\x9C\xAC"
    "\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88",
    "Follow-up with the team, 50% done \xE2\x80\x93 see \"plan\"",
    "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9 \xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1"
    "\x82 and emoji \xF0\x9F\x98\x80",
};

// Nodes four levels deep, each with five attributes, a text element and
// children, until the document holds about `bytes` bytes.
std::string MakeDocument(size_t bytes) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<VevoMap version=\"3\">\r\n";
  uint32_t id = 0;
  auto node = [&](auto&& self, int depth) -> void {
    const uint32_t n = id++;
    out += "<Node id=\"" + std::to_string(n) + "\" fX=\"" + std::to_string(n % 977) +
           ".5\" fY=\"-" + std::to_string(n % 613) + ".25\" cBack=\"200," +
           std::to_string(n % 256) + ",50,255\" sTitle=\"";
    out += kTitles[n % std::size(kTitles)];
    out += "\">\r\n<Text>";
    out += kTexts[n % std::size(kTexts)];
    out += "</Text>\r\n";
    if (depth < 3) {
      for (int i = 0; i < 2; ++i) self(self, depth + 1);
    }
    out += "</Node>\r\n";
  };
  while (out.size() < bytes) node(node, 0);
  // The titles hold '&' and '<' raw; write them as references.
  std::string escaped;
  escaped.reserve(out.size() + out.size() / 16);
  bool inTitle = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (!inTitle && out.compare(i, 8, "sTitle=\"") == 0) {
      escaped.append("sTitle=\"");
      i += 7;
      inTitle = true;
      continue;
    }
    const char c = out[i];
    if (inTitle && c == '"') inTitle = false;
    if (inTitle && c == '&') {
      escaped += "&amp;";
    } else if (inTitle && c == '<') {
      escaped += "&lt;";
    } else if (inTitle && c == '>') {
      escaped += "&gt;";
    } else {
      escaped += c;
    }
  }
  escaped += "</VevoMap>\r\n";
  return escaped;
}

const std::string& Document(int megabytes) {
  static std::string five, fifty;
  std::string& doc = megabytes == 5 ? five : fifty;
  if (doc.empty()) doc = MakeDocument(static_cast<size_t>(megabytes) * 1000 * 1000);
  return doc;
}

// The files of the run, removed at exit.
std::string TempFolder() {
  struct Folder {
    Folder() {
      if (mkdtemp(path.data()) == nullptr) std::abort();
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path = "/tmp/bench-xml-peer-XXXXXX";
  };
  static const Folder folder;
  return folder.path;
}

std::string DocumentFile(int megabytes) {
  const std::string path = TempFolder() + "/in" + std::to_string(megabytes) + ".xml";
  if (access(path.c_str(), F_OK) != 0) {
    std::ofstream(path, std::ios::binary) << Document(megabytes);
  }
  return path;
}

// Before the first benchmark runs.
const bool g_heapKept = [] {
  const char* cold = std::getenv("XML_PEER_COLD");
  if (cold != nullptr && cold[0] == '1') return false;
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  return true;
}();

void Report(benchmark::State& state, const Measured& ours, const Measured& ref, double n) {
  state.counters["ours_ms"] = 1000 * ours.seconds / n;
  state.counters["ref_ms"] = 1000 * ref.seconds / n;
  state.counters["time_ratio"] = ours.seconds / ref.seconds;
  state.counters["ours_peak_MB"] = static_cast<double>(ours.peak) / 1e6;
  state.counters["ref_peak_MB"] = static_cast<double>(ref.peak) / 1e6;
  state.counters["mem_ratio"] = static_cast<double>(ours.peak) / static_cast<double>(ref.peak);
}

// One side of a comparison: runs the task once and gives its measure. The
// base of the peak is the heap in use before the side built anything.
using Side = std::function<Measured()>;

// Both sides, one untimed round first (see the top of the file), then each
// iteration once each; the peak is the largest seen.
void Compare(benchmark::State& state, const Side& ours, const Side& ref) {
  if (g_heapKept) {
    ours();
    ref();
  }
  Measured ourTotal, refTotal;
  for (auto _ : state) {
    const Measured o = ours();
    const Measured r = ref();
    ourTotal.seconds += o.seconds;
    ourTotal.peak = std::max(ourTotal.peak, o.peak);
    refTotal.seconds += r.seconds;
    refTotal.peak = std::max(refTotal.peak, r.peak);
  }
  Report(state, ourTotal, refTotal, static_cast<double>(state.iterations()));
}

// ---- Reading ----

void BM_ReadFromMemory(benchmark::State& state) {
  const std::string& bytes = Document(static_cast<int>(state.range(0)));
  Compare(
      state,
      [&] {
        const int64_t base = g_inUse.load();
        RXMLDocument document;
        return Measure(base, [&] {
          if (!document.Parse(RStringUtils::ToUTF16(bytes))) state.SkipWithError("our parse");
        });
      },
      [&] {
        const int64_t base = g_inUse.load();
        tinyxml2::XMLDocument document;
        return Measure(base, [&] {
          if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
            state.SkipWithError("tinyxml2 parse");
          }
        });
      });
  state.counters["input_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ReadFromMemory)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadFromFile(benchmark::State& state) {
  const std::string path = DocumentFile(static_cast<int>(state.range(0)));
  const std::u16string widePath = RStringUtils::ToUTF16(path);
  Compare(
      state,
      [&] {
        const int64_t base = g_inUse.load();
        RXMLDocument document;
        return Measure(base, [&] {
          if (!document.LoadFile(widePath)) state.SkipWithError("our load");
        });
      },
      [&] {
        const int64_t base = g_inUse.load();
        tinyxml2::XMLDocument document;
        return Measure(base, [&] {
          if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
            state.SkipWithError("tinyxml2 load");
          }
        });
      });
}
BENCHMARK(BM_ReadFromFile)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Writing ----
// Each side writes the tree it read from the same bytes; the peak counts
// that tree.

void BM_WriteToMemory(benchmark::State& state) {
  const std::string& bytes = Document(static_cast<int>(state.range(0)));
  size_t ourSize = 0, refSize = 0;
  Compare(
      state,
      [&] {
        const int64_t base = g_inUse.load();
        RXMLDocument document;
        document.Parse(RStringUtils::ToUTF16(bytes));
        return Measure(base, [&] {
          std::u16string text;
          document.Write(text, nullptr, true, true, u"", true);
          ourSize = RStringUtils::ToUTF8(text).size();
        });
      },
      [&] {
        const int64_t base = g_inUse.load();
        tinyxml2::XMLDocument document;
        document.Parse(bytes.data(), bytes.size());
        return Measure(base, [&] {
          tinyxml2::XMLPrinter printer(nullptr, true);
          document.Print(&printer);
          refSize = static_cast<size_t>(printer.CStrSize());
        });
      });
  state.counters["ours_out_MB"] = static_cast<double>(ourSize) / 1e6;
  state.counters["ref_out_MB"] = static_cast<double>(refSize) / 1e6;
}
BENCHMARK(BM_WriteToMemory)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteToFile(benchmark::State& state) {
  const std::string& bytes = Document(static_cast<int>(state.range(0)));
  const std::u16string ourPath = RStringUtils::ToUTF16(TempFolder() + "/ours.xml");
  const std::string refPath = TempFolder() + "/ref.xml";
  Compare(
      state,
      [&] {
        const int64_t base = g_inUse.load();
        RXMLDocument document;
        document.Parse(RStringUtils::ToUTF16(bytes));
        return Measure(base, [&] {
          if (!document.SaveFile(ourPath, nullptr, true)) state.SkipWithError("our save");
        });
      },
      [&] {
        const int64_t base = g_inUse.load();
        tinyxml2::XMLDocument document;
        document.Parse(bytes.data(), bytes.size());
        return Measure(base, [&] {
          if (document.SaveFile(refPath.c_str(), true) != tinyxml2::XML_SUCCESS) {
            state.SkipWithError("tinyxml2 save");
          }
        });
      });
}
BENCHMARK(BM_WriteToFile)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
