#pragma once
// The Dropbox request frame as RDropBoxAPI's sources share it (cloud/'s
// sources only: it carries the HTTP library's headers). Any thread; no
// lock is held across a call.
#include <cstdint>
#include <string>

#include "cloud/CloudHttp.h"

class RDropBoxAPI;

namespace RDropBoxRpc {

constexpr uint64_t kRetryLimit = 3;

// POST `path` on the API base through the client's sender: a JSON body
// with "Content-Type" and "Content-Length", or neither and no body. True
// when an answer came, whatever its status.
bool Send(RDropBoxAPI& client, const char* path, const web::json::value* body,
          web::http::http_response& response, uint16_t& status);
// A value's JSON text without double quotes and apostrophes.
std::u16string Clean(const web::json::value& value);
// The same, without a leading "id:".
std::u16string CleanId(const web::json::value& value);

}  // namespace RDropBoxRpc
