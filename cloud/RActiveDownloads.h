#pragma once
// The process-wide set of running URL downloads: each job's address and
// local file are in it while the job runs, so that others can ask whether
// a file is still being written (the new-map wizard refuses a template
// whose archive is). Each entry is counted: two downloads of one address
// keep it listed until both have ended.
//
// Threads: any thread; the set is guarded by the named lock "RNet::mtx",
// held for one insertion, removal or lookup. Nothing fails.
#include <string>

// Adds one count of the text (an empty text is ignored).
void RegisterActiveDownload(const std::u16string& text);
// Removes one count; the text leaves the set with its last count.
void UnregisterActiveDownload(const std::u16string& text);
bool IsActiveDownload(const std::u16string& text);

// Registers an address and a local path for its lifetime.
class ActiveDownloadRegistration {
 public:
  ActiveDownloadRegistration(std::u16string url, std::u16string localPath);
  ~ActiveDownloadRegistration();
  ActiveDownloadRegistration(const ActiveDownloadRegistration&) = delete;
  ActiveDownloadRegistration& operator=(const ActiveDownloadRegistration&) = delete;

 private:
  std::u16string m_url;
  std::u16string m_localPath;
};
