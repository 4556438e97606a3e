#include "cloud/RRangedDownload.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "cloud/CloudHttp.h"
#include "cloud/RCloudFileBuffer.h"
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

// At most 64 KiB of the file from `from`: an error answer's body.
std::string TailOf(const std::u16string& path, uint64_t from) {
  std::ifstream file(RFile::PathToSystem(path), std::ios::binary);
  file.seekg(static_cast<std::streamoff>(from));
  std::string text(65536, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return text;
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
  // A dropped answer loses at most the chunk being read.
  attemptConfig.set_chunksize(256 * 1024);
  RCloudDriveBaseAPI::TrustExtraCertificate(attemptConfig);
  const std::shared_ptr<std::atomic<bool>> release =
      request.release ? request.release : std::make_shared<std::atomic<bool>>(false);
  const std::function<bool()> stop = request.stop;
  auto stopped = [release, stop]() { return release->load() || (stop && stop()); };
  const uint64_t pieceBytes = std::max<size_t>(request.pieceBytes, 1);
  const std::string systemPath = RFile::PathToSystem(path);
  // Takes the partial file back to `length`: bytes that are not the
  // range asked for must not stay in it.
  auto cut = [&](uint64_t length) {
    std::error_code ignored;
    std::filesystem::resize_file(systemPath, length, ignored);
  };
  // Progress goes out once per piece, the highest piece reported so far
  // across attempts: the library reports every chunk.
  auto reported = std::make_shared<std::atomic<uint64_t>>(current / pieceBytes);
  uint64_t retries = 0;
  while (true) {
    current = RFile::FileExists(path) ? RFile::GetFileSize64(path) : 0;
    const uint64_t start = current;
    const bool ranged = start > 0;
    // The library writes the body into the file as it comes and reads the
    // next chunk only once the last one is written, so memory stays flat
    // however fast the answer arrives.
    const std::shared_ptr<RCloudFileBuffer> file = RCloudFileBuffer::OpenForAppend(systemPath);
    if (!file) {
      errorText = Translated(u"Download failed: Failed to open local file for write operations.");
      return false;
    }
    concurrency::streams::ostream sink = RCloudFileBuffer::OutputOf(file);
    auto closeSink = [&]() {
      try {
        sink.close().wait();
      } catch (const std::exception&) {
      }
    };
    uint16_t status = 0;
    std::string reason;
    try {
      if (stopped()) throw pplx::task_canceled();
      http::client::http_client client(web::uri(request.url), attemptConfig);
      http::http_request message(request.method);
      for (const auto& [name, value] : request.headers) message.headers()[name] = value;
      if (ranged) {
        message.headers()["Range"] =
            "bytes=" + std::to_string(start) + "-" +
            (sized ? std::to_string(static_cast<int64_t>(size) - 1) : std::string());
      }
      message.set_response_stream(sink);
      pplx::cancellation_token_source cancel;
      const auto progress = request.progress;
      message.set_progress_handler([stopped, cancel, progress, reported, start, sized, size,
                                    pieceBytes](http::message_direction::direction direction,
                                                utility::size64_t soFar) {
        if (stopped()) cancel.cancel();
        if (direction != http::message_direction::download || !progress) return;
        // A whole answer to a range runs past the file's end and is then
        // asked for again from byte 0: progress neither overshoots nor
        // goes back.
        const uint64_t now = start + soFar;
        if (sized && now > size) return;
        uint64_t seen = reported->load();
        const uint64_t piece = now / pieceBytes;
        while (piece > seen && !reported->compare_exchange_weak(seen, piece)) {
        }
        if (piece > seen) progress(now);
      });
      http::http_response response = client.request(message, cancel.get_token()).get();
      status = response.status_code();
      reason = response.reason_phrase();
      if (stopped()) cancel.cancel();
      response.content_ready().wait();
      closeSink();
      if (stopped()) throw pplx::task_canceled();
    } catch (const std::exception& error) {
      closeSink();
      // A good answer resets the count of failures in a row.
      if (status >= 200 && status <= 299) retries = 0;
      if (status != 0 && (status < 200 || status > 299)) {
        cut(start);
      } else if (ranged && status == http::status_codes::OK) {
        cut(0);
      } else if (sized && RFile::GetFileSize64(path) > size) {
        cut(size);
      }
      if (status != 0 && release->load()) {
        errorText = Translated(u"Api terminating.");
        return false;
      }
      if (stopped() || retries >= kRetryLimit) {
        errorText = Translated(u"Download failed: ") + RCloudDriveBaseAPI::ExceptionText(&error);
        return false;
      }
      ++retries;
      RDevice::Sleep(static_cast<int64_t>(retries) * 3000);
      continue;
    }
    if (status < 200 || status > 299) {
      // The error's body went into the file after the bytes it held.
      http::http_response answer(status);
      answer.set_reason_phrase(reason);
      answer.set_body(TailOf(path, start));
      cut(start);
      errorText = request.errorText
                      ? request.errorText(answer)
                      : Translated(u"Download failed: ") + CloudHttp::FromLib(reason);
      return false;
    }
    if (ranged && status != http::status_codes::PartialContent) {
      // The whole file came instead of the rest: it goes from byte 0.
      cut(0);
      continue;
    }
    current = RFile::GetFileSize64(path);
    if (sized && current > size) {
      cut(size);
      current = size;
    }
    if (request.progress) request.progress(current);
    retries = 0;
    if (sized && current < size) {
      // An answer that ended before the bytes it owed counts as a drop.
      if (retries >= kRetryLimit) {
        errorText = Translated(u"Download failed: ") +
                    RCloudDriveBaseAPI::ExceptionText(ShortBody().what());
        return false;
      }
      ++retries;
      RDevice::Sleep(static_cast<int64_t>(retries) * 3000);
      continue;
    }
    return true;
  }
}
