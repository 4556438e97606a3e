#pragma once
// RRangedDownload: one file brought down into a partial file that a later
// run continues: the request asks for the bytes after the partial file's
// length with "Range", the body is streamed into the file piece by piece
// (no whole-file buffer), and a dropped exchange is retried after 3, 6 and
// 9 s (through RDevice::Sleep) until three attempts in a row failed; an
// answer that moved bytes resets the count. A partial file as long as the
// file asks for nothing; a longer one is emptied and the transfer starts
// again; a 200 answer to a ranged request is written from byte 0. The
// library writes the body into the file and reads on only once a chunk is
// written, so memory stays flat however fast the answer comes.
//
// Without a known length the body is read to its end from byte 0. The
// Dropbox download and the URL downloader both run on it.
//
// Threads: Run blocks its (worker) thread; the progress callback is called
// on it or on the HTTP library's threads, once per piece. The release
// flag, read without a lock, and the stop callback
// (asked on the library's threads too) cancel the running request and stop
// the retries. Failures are a false result with a "Download failed" text;
// nothing throws. The HTTP library's types are only declared here.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace web::http {
class http_response;
namespace client {
class http_client_config;
}  // namespace client
}  // namespace web::http

class RRangedDownload {
 public:
  struct Request {
    std::string url;     // the whole address (scheme, host, path)
    std::string method;  // "GET" or "POST"
    std::vector<std::pair<std::string, std::string>> headers;
    std::u16string partialPath;
    // The file's length; -1 when unknown (then the whole body is read, from
    // byte 0, to its end).
    int64_t size = -1;
    // Called with the bytes in the partial file after each piece.
    std::function<void(uint64_t current)> progress;
    // The whole failure text of an answer outside 200 to 299 (may read its
    // body); without it "Download failed: " and the reason.
    std::function<std::u16string(web::http::http_response&)> errorText;
    std::shared_ptr<std::atomic<bool>> release;
    // Asked while bytes move and before each attempt; true stops like the
    // release flag. Must be safe to call after Run has returned.
    std::function<bool()> stop;
    // The steps of the progress calls.
    size_t pieceBytes = kPieceBytes;
  };

  static constexpr size_t kPieceBytes = 1u << 20;

  // True when the partial file holds the whole file (or, without a size,
  // the whole body). `config` carries the session's token, if any.
  static bool Run(const Request& request, const web::http::client::http_client_config& config,
                  std::u16string& errorText);
};
