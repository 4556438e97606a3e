#include "cloud/RRangedDownload.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "cloud/CloudHttp.h"
#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformNet.h"

namespace http = web::http;

namespace {

constexpr uint64_t kRetryLimit = 3;

std::u16string Translated(const char16_t* english) {
  return RLang::GetInstance().Translate(english);
}

bool OpenPartial(std::ofstream& file, const std::u16string& path, bool append) {
  file.open(RStringUtils::ToUTF8(path),
            std::ios::out | std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  return file.is_open();
}

// An answer that ended before the bytes it owed.
struct ShortBody : std::runtime_error {
  ShortBody() : std::runtime_error("The connection closed before the whole file came.") {}
};

}  // namespace

bool RRangedDownload::Run(const Request& request, const http::client::http_client_config& config,
                          std::u16string& errorText) {
  const std::u16string& path = request.partialPath;
  const bool sized = request.size >= 0;
  const uint64_t size = sized ? static_cast<uint64_t>(request.size) : 0;
  uint64_t current = RFile::FileExists(path) ? RFile::GetFileSize64(path) : 0;
  // What is there already decides: longer than the file cannot be part of
  // it; as long is complete (a range past the end would never finish).
  // Without a length nothing tells what the bytes belong to.
  if ((sized && current > size) || (!sized && current > 0)) {
    std::ofstream empty;
    if (!OpenPartial(empty, path, false)) {
      errorText = Translated(u"Download failed: Failed to open local file for write operations.");
      return false;
    }
    current = 0;
  }
  if (sized && current == size) {
    if (!RFile::FileExists(path)) {
      std::ofstream empty;
      if (!OpenPartial(empty, path, false)) {
        errorText = Translated(u"Download failed: Failed to open local file for write operations.");
        return false;
      }
    }
    if (request.progress) request.progress(current);
    return true;
  }
  try {
    if (!Platform::MayConnectTo(web::uri(request.url).host())) {
      errorText =
          Translated(u"Download failed: ") + RCloudDriveBaseAPI::ExceptionText("Refused host.");
      return false;
    }
  } catch (const std::exception& error) {
    errorText = Translated(u"Download failed: ") + RCloudDriveBaseAPI::ExceptionText(&error);
    return false;
  }
  http::client::http_client_config attemptConfig = config;
  // The library's time-out runs from the last byte moved: a stall limit.
  attemptConfig.set_timeout(std::chrono::milliseconds(RCloudDriveBaseAPI::GetStallLimitMs()));
  attemptConfig.set_chunksize(64 * 1024);
  RCloudDriveBaseAPI::TrustExtraCertificate(attemptConfig);
  const std::shared_ptr<std::atomic<bool>> release =
      request.release ? request.release : std::make_shared<std::atomic<bool>>(false);
  const std::function<bool()> stop = request.stop;
  auto stopped = [release, stop]() { return release->load() || (stop && stop()); };
  std::vector<unsigned char> piece(std::max<size_t>(request.pieceBytes, 1));
  uint64_t retries = 0;
  while (true) {
    std::ofstream file;
    current = RFile::FileExists(path) ? RFile::GetFileSize64(path) : 0;
    if (!OpenPartial(file, path, true)) {
      errorText = Translated(u"Download failed: Failed to open local file for write operations.");
      return false;
    }
    try {
      if (stopped()) throw pplx::task_canceled();
      http::client::http_client client(web::uri(request.url), attemptConfig);
      http::http_request message(request.method);
      for (const auto& [name, value] : request.headers) message.headers()[name] = value;
      const bool ranged = current > 0;
      if (ranged) {
        message.headers()["Range"] =
            "bytes=" + std::to_string(current) + "-" +
            (sized ? std::to_string(static_cast<int64_t>(size) - 1) : std::string());
      }
      pplx::cancellation_token_source cancel;
      message.set_progress_handler(
          [stopped, cancel](http::message_direction::direction, utility::size64_t) {
            if (stopped()) cancel.cancel();
          });
      http::http_response response = client.request(message, cancel.get_token()).get();
      if (release->load()) {
        errorText = Translated(u"Api terminating.");
        return false;
      }
      if (stopped()) throw pplx::task_canceled();
      const uint16_t status = response.status_code();
      if (status < 200 || status > 299) {
        errorText = request.errorText ? request.errorText(response)
                                      : Translated(u"Download failed: ") +
                                            CloudHttp::FromLib(response.reason_phrase());
        return false;
      }
      if (ranged && status != http::status_codes::PartialContent) {
        // The whole file came instead of the rest: it starts at byte 0.
        file.close();
        if (!OpenPartial(file, path, false)) {
          errorText =
              Translated(u"Download failed: Failed to open local file for write operations.");
          return false;
        }
        current = 0;
      }
      retries = 0;
      concurrency::streams::streambuf<uint8_t> body = response.body().streambuf();
      while (!sized || current < size) {
        if (stopped()) throw pplx::task_canceled();
        const uint64_t want =
            sized ? std::min<uint64_t>(size - current, piece.size()) : piece.size();
        const size_t got = body.getn(piece.data(), static_cast<size_t>(want)).get();
        if (got == 0) break;
        file.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(got));
        if (!file) throw std::runtime_error("Failed to write the local file.");
        current += got;
        if (request.progress) request.progress(current);
      }
      file.close();
      if (sized && current < size) throw ShortBody();
      return true;
    } catch (const std::exception& error) {
      file.close();
      if (stopped() || retries >= kRetryLimit) {
        errorText = Translated(u"Download failed: ") + RCloudDriveBaseAPI::ExceptionText(&error);
        return false;
      }
      ++retries;
      RDevice::Sleep(static_cast<int64_t>(retries) * 3000);
    }
  }
}
