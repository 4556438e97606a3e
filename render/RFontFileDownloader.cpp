#include <fstream>
#include <memory>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"
#include "foundation/RBackgroundTask.h"
#include "render/RFontDownloader.h"

namespace {

constexpr char16_t kFileScheme[] = u"file://";
constexpr size_t kChunkSize = 1 << 20;

enum class CopyResult { Done, Failed, Cancelled };

// Copies in chunks so that a cancel takes effect soon and progress moves.
CopyResult CopyWithProgress(const std::u16string& source, const std::u16string& target,
                            RProcessInterface::Key job) {
  std::ifstream in;
  std::ofstream out;
  if (!RFile::OpenInputStream(in, source) || !RFile::OpenOutputStream(out, target, false)) {
    return CopyResult::Failed;
  }
  const uint64_t total = RFile::GetFileSize64(source);
  std::vector<char> buffer(kChunkSize);
  uint64_t copied = 0;
  // The last, short read fails the stream, yet gcount still holds its bytes, so they are written
  // before the loop ends.
  while (in) {
    if (RProcessInterface::IsCanceled(job)) return CopyResult::Cancelled;
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    if (!out.write(buffer.data(), got)) return CopyResult::Failed;
    copied += static_cast<uint64_t>(got);
    // A 3 MiB file reports 33, 66, then 100.
    if (total > 0) RProcessInterface::SetProgress(job, static_cast<int32_t>(copied * 100 / total));
  }
  // Flushing brings out late write errors; a source whose size no longer matches counts as failed,
  // while an empty one passes with 0 bytes.
  if (in.bad() || !out.flush() || copied != total) return CopyResult::Failed;
  return CopyResult::Done;
}

}  // namespace

std::u16string RFontFileDownloader::PathFromFileUrl(const std::u16string& address) {
  if (address.compare(0, std::char_traits<char16_t>::length(kFileScheme), kFileScheme) != 0) {
    return std::u16string();
  }
  const std::u16string rest = address.substr(std::char_traits<char16_t>::length(kFileScheme));
  // "file:///path" has an empty host; anything else names another machine.
  if (rest.empty() || rest[0] != u'/') return std::u16string();
  // Decoded only after the host check, so an encoded "%2F" cannot pass for the leading slash.
  return RStringUtils::URLDecodeW(rest);
}

bool RFontFileDownloader::StartDownload(const RFontDownloadRequest& request, Report report) {
  const std::u16string source = PathFromFileUrl(request.address);
  if (source.empty() || !report) return false;
  const std::u16string target =
      RFile::CombinePath(request.destinationFolder, RFile::GetFileNameWithExtension(source));
  RProcessRequest task;
  task.cancellable = true;
  task.displayKind = request.displayKind;
  task.cancelCaption = request.cancelText;
  // Captures copies, since the task may outlive the caller's request.
  task.procedure = [request, source, target, report](RProcessInterface::Key job, void*) {
    RProcessInterface::SetTitle(job, request.title);
    RFile::CreateFolderTree(request.destinationFolder);
    const CopyResult result = CopyWithProgress(source, target, job);
    if (result == CopyResult::Done) {
      RProcessInterface::SetState(job, RProcessInterface::kFinished);
      report(request.finishedId, request.address, target);
      return;
    }
    // The streams closed when CopyWithProgress returned, so the partial file can be removed before
    // the report.
    RFile::DeleteFile(target);
    const bool cancelled = result == CopyResult::Cancelled;
    RProcessInterface::SetState(job, cancelled ? RProcessInterface::kCancelRequested
                                               : RProcessInterface::kFailed);
    report(cancelled ? request.cancelledId : request.failedId, request.address, u"");
  };
  return StartBackgroundTask(task);
}
