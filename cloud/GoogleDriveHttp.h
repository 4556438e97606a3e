#pragma once
// The Google Drive client's request helpers, for cloud/'s sources only
// (they carry the HTTP library's headers): percent-encoding of inserted
// values and the reading of JSON values as the drive's texts.
#include <functional>
#include <string>

#include "cloud/CloudHttp.h"
#include "cloud/RGoogleDriveAPI.h"

namespace GoogleDriveHttp {

// A value inserted into a path or query: UTF-8, every byte outside the
// unreserved set percent-encoded, so a "+" or "/" keeps its meaning.
inline std::string Enc(const std::u16string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : RStringUtils::ToUTF8(value)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A member's value as text, quotes and apostrophes removed; a string is
// taken unescaped, anything else as its JSON text.
inline std::u16string Text(const web::json::value& value) {
  const std::string text = value.is_string() ? value.as_string() : value.serialize();
  return RGoogleDriveAPI::CleanValue(RStringUtils::ToUTF16(text));
}

// As Text, but a value that is not a JSON string throws (the listing's
// fields must be strings).
inline std::u16string StringText(const web::json::value& value) {
  return RGoogleDriveAPI::CleanValue(RStringUtils::ToUTF16(value.as_string()));
}

inline std::u16string Field(const web::json::value& object, const char* name) {
  return Text(object.at(name));
}

inline bool Has(const web::json::value& object, const char* name) {
  return object.is_object() && object.has_field(name);
}

// The last component of a mirror path, and the folder before it ("" at the top).
inline std::u16string LastOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}
inline std::u16string ParentOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? u"" : path.substr(0, slash);
}

inline web::json::value Json(web::http::http_response& response) {
  return response.extract_json(true).get();
}

inline web::http::http_request Request(const web::http::method& method,
                                       const std::string& pathAndQuery) {
  web::http::http_request request(method);
  request.set_request_uri(pathAndQuery);
  return request;
}

// How a paged files listing ended.
enum class PagesEnd {
  kAll,          // the last page was handed over
  kTaken,        // the page handler asked for no more
  kStopped,      // `goOn` said no before a next page
  kFirstFailed,  // no answer to the first page's request
  kNextFailed,   // no answer to a next page's request
  kRefused,      // an answer other than 2xx: `errorText` holds the drive's text
};
// Asks `query` and then each next page of it (the same query, the same q
// and fields, with the page token), handing each page's JSON to `page`
// (false: enough); `goOn` is asked before each next page. Throws as the
// JSON reading does. Defined with the listing.
PagesEnd ForEachPage(RGoogleDriveAPI& api, const std::u16string& query,
                     const std::function<bool(const web::json::value&)>& page,
                     const std::function<bool()>& goOn, std::u16string& errorText);

inline void SetJsonBody(web::http::http_request& request, const web::json::value& body) {
  request.set_body(body.serialize(), "application/json");
}

}  // namespace GoogleDriveHttp
