/*
 * Wraps a JPEG in a PDF built from six numbered objects, copying the picture's bytes unchanged
 * because a PDF reader decodes JPEG data itself. Each piece of output adds to a running byte
 * count, and that count supplies the offsets for the closing cross-reference table. The objects
 * must therefore be written before the table, and the table before the trailer that points to it.
 */
#include "export/RJpegAsPdf.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"

namespace {

std::string Num(int64_t value) { return std::to_string(value); }

std::string Ref(int object) { return Num(object) + " 0 R"; }

}  // namespace

bool WriteJpegAsPdf(const std::u16string& pdfPath, const std::u16string& jpegPath, int width,
                    int height) {
  // The low 32 bits of the size, as the file attributes give it.
  const auto n = static_cast<uint32_t>(RFile::GetFileSize(jpegPath));
  if (n == 0) return false;
  // Binary mode keeps each "\n" one byte; translated line ends would shift the file away from the
  // counted offsets.
  std::ofstream out(RStringUtils::ToUTF8(pdfPath), std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return false;

  int64_t written = 0;
  auto put = [&](const std::string& text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    written += static_cast<int64_t>(text.size());
  };
  int64_t offsets[7] = {0, 0, 0, 0, 0, 0, 0};
  // Leaves the object open after its dictionary, so that a stream can follow; the caller writes
  // "endobj".
  auto object = [&](int number, const std::vector<std::string>& entries) {
    offsets[number] = written;
    put(Num(number) + " 0 obj\n<<\n");
    for (const std::string& entry : entries) put(entry + "\n");
    put(">>\n");
  };

  put("%PDF-1.1\n\n");
  object(1, {"   /Type              /XObject", "   /Subtype           /Image",
             "   /Width             " + Num(width), "   /Height            " + Num(height),
             "   /BitsPerComponent  8", "   /ColorSpace        /DeviceRGB",
             "   /Filter            /DCTDecode", "   /Length            " + Num(n)});
  put("stream\n");
  {
    std::ifstream in(RStringUtils::ToUTF8(jpegPath), std::ios::binary);
    if (!in.is_open()) return false;
    std::vector<char> bytes(n);
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    const auto got = static_cast<size_t>(in.gcount());
    out.write(bytes.data(), static_cast<std::streamsize>(got));
    written += static_cast<int64_t>(got);
  }
  put("\nendstream\nendobj\n\n");
  object(2, {"   /XObject <<", "      /Img1 " + Ref(1), "   >>"});
  put("endobj\n\n");
  object(3, {"   /Type /Catalog", "   /Pages " + Ref(4)});
  put("endobj\n\n");
  // The page object has no MediaBox of its own and inherits this one.
  object(4, {"   /Type /Pages", "   /MediaBox [ 0 0 " + Num(width) + " " + Num(height) + " ]",
             "   /Count 1", "   /Kids [ 5 0 R ]"});
  put("endobj\n\n");
  object(5, {"   /Type /Page", "   /Parent " + Ref(4), "   /Contents " + Ref(6),
             "   /Resources " + Ref(2)});
  put("endobj\n\n");
  // An image is drawn into a unit square, so the matrix scales it to the page: 800 x 600 gives "q
  // 800 0 0 600 0 0 cm /Img1 Do Q".
  const std::string content =
      "q " + Num(width) + " 0 0 " + Num(height) + " 0 0 cm /Img1 Do Q";
  object(6, {"   /Length " + Num(static_cast<int64_t>(content.size()))});
  put("stream\n" + content + "\nendstream\n");
  put("endobj\n\n");

  const int64_t xref = written;
  put("xref\n0 7\n0000000000 65535 f \n");
  for (int i = 1; i <= 6; ++i) {
    char entry[32];
    // Each entry must be exactly 20 bytes, hence the space before the newline. Object 1 follows
    // the 10-byte header, giving "0000000010 00000 n ".
    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offsets[i]));
    put(entry);
  }
  put("trailer\n<<\n   /Size 7\n   /Root " + Ref(3) + "\n>>\nstartxref\n" + Num(xref) +
      "\n%%EOF\n");
  // Closing flushes the buffer, so the check after it also catches a late write error.
  out.close();
  return !out.fail();
}

bool WriteJpegAsPdfForSave(const std::u16string& pdfPath, const std::u16string& jpegPath,
                           int32_t width, int32_t height, RProcessInterface::Key /*job*/) {
  return WriteJpegAsPdf(pdfPath, jpegPath, width, height);
}
