// The Google Drive client's downloads: the ranged media request resumed
// into the Downloading folder, the MD5 check and the move into place.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <vector>

#include "cloud/GoogleDriveHttp.h"
#include "cloud/RCloudFileBuffer.h"
#include "cloud/RGoogleDriveAPI.h"
#include "foundation/RCrypt.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"

namespace http = web::http;
using namespace GoogleDriveHttp;

namespace {

// Up to 64 KiB of the file from `from` on (an error answer's body).
std::string TailOf(const std::string& path, uint64_t from) {
  // Opening or seeking can fail without a throw; the read then yields nothing and the result is an
  // empty string.
  std::ifstream file(path, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(from));
  std::string text(64 * 1024, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // The buffer starts at 64 KiB and is cut to what was really read: an error body of 300 bytes
  // after `from` gives a 300-byte string.
  text.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return text;
}

}  // namespace

// Fetches the file from byte 0, as DownloadTask removes a partial copy first.
// DownloadIntoPlaceAsync is the entry that resumes one.
void RGoogleDriveAPI::DownloadAsync(const std::u16string& path, int32_t successId,
                                    int32_t failureId, int32_t progressId, RInput* receiver) {
  // ClaimPath has posted the refusal itself when it returns false, so a second post here would
  // report the same failure twice.
  if (!ClaimPath(path, 3, failureId, receiver)) return;
  StartWorker([=, this]() {
    // The refresh runs here, not on the caller's (often the main) thread.
    std::u16string ignored;
    // The result is not needed: the media request does its own refresh when the drive answers 401.
    RefreshToken(ignored);
    DownloadTask(this, path, successId, failureId, progressId, receiver);
  });
}

// Resumes a partial file left in the Downloading folder. With none there it hands over to
// DownloadAsync.
void RGoogleDriveAPI::DownloadIntoPlaceAsync(const std::u16string& path, int32_t successId,
                                             int32_t failureId, int32_t progressId,
                                             RInput* receiver) {
  if (!IsMapped()) {
    return RReceiverHooks::PostMessageStrStr(receiver, failureId, path,
                                             u"Cloud files have not been mapped.");
  }
  const std::u16string downloadPath = GetDownloadingFolder() + u"/" + path;
  // This has to come before the claim below. DownloadAsync makes its own claim from state 1 or 0,
  // and would be refused if the path already stood at 3.
  if (!RFile::FileExists(downloadPath)) {
    return DownloadAsync(path, successId, failureId, progressId, receiver);
  }
  // Both idle states are accepted: 1 for a path with a local copy, 0 for one without.
  if (!ChangeFileStateFromEither(path, 3, 1, 0)) {
    return RReceiverHooks::PostMessageStrStr(receiver, failureId, path, u"The file is busy.");
  }
  const std::u16string finalPath = LocalPathOf(path);
  StartWorker([=, this]() {
    DownloadIntoPlaceTask(this, path, downloadPath, finalPath, successId, failureId, progressId,
                          receiver);
  });
}

void RGoogleDriveAPI::DownloadTask(RGoogleDriveAPI* api, std::u16string path, int32_t successId,
                                   int32_t failureId, int32_t progressId, RInput* receiver) {
  const std::u16string local = api->LocalPathOf(path);
  // The state after a failure is read from the disk: 1 if a local copy is there, 0 if not. A
  // failed download of a file that already had a local copy therefore leaves that copy in use.
  auto fail = [&](const std::u16string& text) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path, text);
    api->SetFileState(path, RFile::FileExists(local) ? 1 : 0);
  };
  try {
    RReceiverHooks::PostMessageStrInt(receiver, progressId, path, 0);
    const std::u16string downloadPath = api->GetDownloadingFolder() + u"/" + path;
    const std::u16string folder = RFile::GetFolderPath(downloadPath);
    if (!RFile::IsFolder(folder) && !RFile::CreateFolderTree(folder)) {
      return fail(u"Failed to create download folder.");
    }
    // DownloadFileChecked takes the length of whatever lies here as its starting offset, so a
    // leftover has to go for the download to start afresh.
    if (RFile::FileExists(downloadPath) && !RFile::DeleteFile(downloadPath)) {
      return fail(u"Could not delete the local file that we are trying to download.");
    }
    // The maps can change between the claim and this worker's turn, so the key is looked up again
    // before its id is used.
    if (!api->HasPath(path)) return fail(u"File is not enumerated. Missing from internal maps.");
    std::u16string errorText;
    if (!api->DownloadFileChecked(api->GetFileId(path), path, downloadPath, errorText, progressId,
                                  receiver)) {
      return fail(errorText);
    }
    api->FinishDownload(path, downloadPath, local, successId, failureId, receiver);
  } catch (const std::exception& error) {
    fail(u"Download failed: " + ExceptionText(&error));
  }
}

void RGoogleDriveAPI::DownloadIntoPlaceTask(RGoogleDriveAPI* api, std::u16string path,
                                            std::u16string downloadPath,
                                            std::u16string finalPath, int32_t successId,
                                            int32_t failureId, int32_t progressId,
                                            RInput* receiver) {
  // The state depends on finalPath, not on the partial file: a partial download alone leaves the
  // path at 0.
  auto fail = [&](const std::u16string& text) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path, text);
    api->SetFileState(path, RFile::FileExists(finalPath) ? 1 : 0);
  };
  try {
    RReceiverHooks::PostMessageStrInt(receiver, progressId, path, 0);
    // A key that has left the maps has no id to resume with. The partial file is dropped, the
    // receiver is told of a cancel, and no state is written for the unmapped path.
    if (!api->HasPath(path)) {
      RFile::DeleteFile(downloadPath);
      RReceiverHooks::PostMessageStrStr(receiver, failureId, path, path + u" canceled.");
      return;
    }
    std::u16string errorText;
    // Unlike DownloadTask, nothing is deleted first: the length of the partial file is the point
    // to resume from. On failure it stays for the next attempt.
    if (!api->DownloadFileChecked(api->GetFileId(path), path, downloadPath, errorText, progressId,
                                  receiver)) {
      return fail(errorText);
    }
    api->FinishDownload(path, downloadPath, finalPath, successId, failureId, receiver);
  } catch (const std::exception& error) {
    fail(u"Download failed: " + ExceptionText(&error));
  }
}

// Compares digests, moves the file into place, records the drive's time, then frees the path and
// posts success. Nothing touches finalPath until the digests agree, so an older local copy
// survives a bad download.
void RGoogleDriveAPI::FinishDownload(const std::u16string& path,
                                     const std::u16string& downloadPath,
                                     const std::u16string& finalPath, int32_t successId,
                                     int32_t failureId, RInput* receiver) {
  auto fail = [&](const std::u16string& text) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path, text);
    SetFileState(path, RFile::FileExists(finalPath) ? 1 : 0);
  };
  const auto [cloudMd5, localMd5] = CloudAndLocalMd5(path, downloadPath);
  if (cloudMd5 != localMd5) {
    // The file is emptied because its length decides the next offset. Left at full length it would
    // count as complete, skip the request and fail this same check again.
    RFile::CreateEmptyFile(downloadPath);
    return fail(u"Download failed: File checksum failed.");
  }
  RFile::CreateFolderTree(RFile::GetFolderPath(finalPath));
  if (!RFile::Move(downloadPath, finalPath, true, true)) {
    return fail(u"Download failed: Failed to move the downloaded file to its final location.");
  }
  std::u16string errorText;
  // The file is already in its final place here. If the time query fails the receiver gets a
  // failure, but `fail` finds the file and sets the state to 1.
  if (!TakeCloudTime(path, errorText)) return fail(u"Get Modified Time: " + errorText);
  SetFileState(path, 1);
  RReceiverHooks::PostMessageStr(receiver, successId, path);
}

std::pair<std::u16string, std::u16string> RGoogleDriveAPI::CloudAndLocalMd5(
    const std::u16string& path, const std::u16string& localFile) {
  // A large file takes as long to digest as the drive takes to answer.
  std::future<std::string> local =
      std::async(std::launch::async, [localFile]() { return RCrypt::FileMD5Hex(localFile); });
  std::u16string md5Error;
  std::u16string cloud = GetFileMd5(path, md5Error);
  // get() waits for the digest thread and rethrows what it threw, which the tasks' catch blocks
  // turn into a failure post.
  return {std::move(cloud), RStringUtils::ToUTF16(local.get())};
}

// Asks the drive for the size, then appends the missing range to localPath until the answer is
// complete. It compares no digest: FinishDownload does that.
bool RGoogleDriveAPI::DownloadFileChecked(const std::u16string& fileId,
                                          const std::u16string& path,
                                          const std::u16string& localPath,
                                          std::u16string& errorText, int32_t progressId,
                                          RInput* receiver) {
  uint64_t size = 0;
  try {
    http::http_response response;
    uint16_t status = 0;
    if (!Get(u"drive/v3/files/" + RStringUtils::ToUTF16(Enc(fileId)) + u"?fields=size", response,
             status)) {
      errorText = u"Download failed: Request failed to reteive the file size.";
      return false;
    }
    if (status < 200 || status > 299) {
      errorText = u"Download failed: metadata request failed: " + ParseErrorJson(response);
      return false;
    }
    const web::json::value json = Json(response);
    if (!Has(json, "size")) {
      errorText = u"Download failed: Failed to get the size field from a metadata response.";
      return false;
    }
    size = RStringUtils::ToUInt64(Field(json, "size"));
  } catch (const std::exception& error) {
    errorText = u"Download failed: Exception when trying to reteive the file size." +
                ExceptionText(&error);
    return false;
  }
  const std::string systemPath = RFile::PathToSystem(localPath);
  // The bytes on disk are the progress record: with 400 of 1000 bytes present, the download goes
  // on at offset 400.
  uint64_t offset = RFile::GetFileSize64(localPath);
  // An empty file needs no range (its end would be -1); a partial file
  // longer than the file is not a part of it.
  if (size == 0 || offset > size) {
    if (!RFile::CreateEmptyFile(localPath)) {
      errorText = u"Download failed: Failed to open local file for write operations.";
      return false;
    }
    offset = 0;
    if (size == 0) return true;
  }
  // All bytes are present, and a range would run backwards, such as 1000-999. The caller's MD5
  // check still decides whether they are the right ones.
  if (offset == size) return true;
  // The progress handler holds its own reference to this flag and to lastPercent, since the
  // library calls it from its own threads.
  const std::shared_ptr<std::atomic<bool>> release = pReleaseRequested;
  int tries = 0;
  auto lastPercent = std::make_shared<std::atomic<int32_t>>(-1);
  // Takes the file back to `length`: an answer that is not the range
  // asked for must not stay in it.
  auto cut = [&](uint64_t length) {
    std::error_code ignored;
    std::filesystem::resize_file(systemPath, length, ignored);
  };
  while (true) {
    // Fixed for this round: the range, the percentage and each cut back after a wrong answer refer
    // to the same position.
    const uint64_t start = offset;
    try {
      // The library writes the body straight into the file as it comes,
      // a chunk at a time, so memory stays flat whatever the file's size.
      std::optional<concurrency::streams::ostream> sink;
      // Built anew for each exchange, because the one after a token refresh needs a request tied
      // to a newly opened sink; the first sink is closed by then.
      auto makeRequest = [&]() {
        http::http_request request =
            Request(http::methods::GET, "drive/v3/files/" + Enc(fileId) + "?alt=media");
        // Both ends of a range are inclusive, hence size - 1: 400 of 1000 bytes present asks for
        // bytes=400-999.
        request.headers().add("Range", "bytes=" + RStringUtils::ToUTF8(RStringUtils::UInt64ToString(start)) +
                                           "-" + RStringUtils::ToUTF8(RStringUtils::UInt64ToString(size - 1)));
        request.set_response_stream(*sink);
        request.set_progress_handler([release, lastPercent, receiver, progressId, path, start,
                                      size](http::message_direction::direction direction,
                                            utility::size64_t soFar) {
          // Throwing here breaks off the transfer. The exception reaches the catch below, where
          // the same flag prevents another try.
          if (release->load()) throw pplx::task_canceled();
          if (direction != http::message_direction::download) return;
          // The percentage covers the whole file: 400 present plus 100 received of 1000 gives 50.
          // The cap matters when the drive sends the whole file instead of the range, as 400 +
          // 1000 would give 140. Size is above 0 here.
          const int32_t percent =
              static_cast<int32_t>(std::min<uint64_t>(start + soFar, size) * 100 / size);
          // Posts only when the whole percent changes, so the receiver is not flooded with one
          // message per chunk.
          if (lastPercent->exchange(percent) != percent) {
            RReceiverHooks::PostMessageStrInt(receiver, progressId, path, percent);
          }
        });
        return request;
      };
      auto exchange = [&]() {
        // Opened for appending, so the file must be exactly `start` bytes long when an exchange
        // begins.
        const std::shared_ptr<RCloudFileBuffer> file = RCloudFileBuffer::OpenForAppend(systemPath);
        if (!file) throw std::runtime_error("Failed to open local file for write operations.");
        sink = RCloudFileBuffer::OutputOf(file);
        http::http_response response;
        try {
          response = MakeDirectClient().request(makeRequest()).get();
          // get() returns once the headers are in; this waits until the body has been written to
          // the sink.
          response.content_ready().wait();
        } catch (...) {
          // The sink is closed on both ways out, since the code that follows measures, reads or
          // cuts the same file.
          sink->close().wait();
          throw;
        }
        sink->close().wait();
        return response;
      };
      http::http_response response = exchange();
      if (response.status_code() == 401) {
        // The 401 answer's body was appended to the file and must go before the second exchange
        // appends the range. If the refresh fails, the 401 ends in the error branch below.
        cut(start);
        std::u16string refreshError;
        if (RefreshToken(refreshError)) response = exchange();
      }
      if (release->load()) {
        cut(std::min<uint64_t>(RFile::GetFileSize64(localPath), size));
        errorText = u"Api terminating.";
        return false;
      }
      const uint16_t status = response.status_code();
      if (status < 200 || status > 299) {
        // The error's body went into the file after the bytes it held.
        const std::string body = TailOf(systemPath, start);
        // Comes after TailOf, which needs the body this removes. The bytes before `start` stay for
        // a later resume.
        cut(start);
        errorText = u"Download failed: " +
                    ParseErrorText(CloudHttp::FromLib(response.reason_phrase()), body);
        return false;
      }
      tries = 0;
      // A served range answers 206. A 200 with `start` at 400 means the whole file was appended
      // after those 400 bytes. Once `start` is 0 a 200 is just what was wanted, so the next round
      // ends the loop.
      if (status == 200 && start > 0) {
        // The whole file came instead of the range: fetch it from byte 0.
        cut(0);
        offset = 0;
        continue;
      }
      return true;
    } catch (const std::exception& error) {
      // Up to three retries in a row, with Sleep given 3000, 6000 and 9000; the fourth exception
      // ends the download. A 2xx answer sets the count back to 0.
      if (!release->load() && tries < 3) {
        ++tries;
        RDevice::Sleep(3000 * tries);
        // Measured again because part of the range may have arrived before the break: 250 more
        // bytes after 400 make the next range start at 650.
        offset = RFile::GetFileSize64(localPath);
        if (offset > size) {
          cut(0);
          offset = 0;
        }
        continue;
      }
      errorText = u"Download failed: " + ExceptionText(&error);
      return false;
    }
  }
}
