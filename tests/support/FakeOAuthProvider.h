/*
 * Answers a client's authorization-code and refresh requests from one handler, installed on the
 * server at construction and run on its connection threads. Each request is routed by the start of
 * its decoded target, and the same parser splits an authorize query or a token form body. Tests
 * steer the outcome through atomic switches read anew while answering, so a switch may be flipped
 * while the server runs.
 */
#pragma once
// An OAuth 2.0 provider on FakeHttpServer (127.0.0.1): "/authorize"
// answers 302 to the request's redirect address with a code and the
// request's state (or a wrong one when told); "/token" grants a token for
// the good code and for the refresh grant, with a lifetime, or refuses.
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "support/FakeHttpServer.h"

class FakeOAuthProvider {
 public:
  FakeOAuthProvider() {
    server.SetHandler([this](const FakeHttpRequest& request) { return Answer(request); });
  }
  std::string AuthorizeUrl() const { return server.BaseUrl() + "/authorize"; }
  std::string TokenUrl() const { return server.BaseUrl() + "/token"; }

  FakeHttpServer server;
  // A plain string read on the connection threads without a lock, so set it before the first
  // request.
  std::string goodCode = "good-code";
  std::atomic<bool> wrongState{false};
  std::atomic<bool> refuseRefresh{false};
  // The token endpoint drops the connection (a network failure).
  std::atomic<bool> resetToken{false};
  std::atomic<bool> omitRefreshToken{false};
  std::atomic<int> lifetime{3600};

  // Splits at '&', then at the first '=' of each piece: "a=1&b&c=x=y" gives a as "1", b as empty
  // and c as "x=y". Empty pieces are skipped, a repeated name keeps its last value, and nothing is
  // percent-decoded here.
  static std::map<std::string, std::string> Params(const std::string& text) {
    std::map<std::string, std::string> params;
    size_t at = 0;
    while (at <= text.size()) {
      size_t end = text.find('&', at);
      if (end == std::string::npos) end = text.size();
      const std::string pair = text.substr(at, end - at);
      const size_t eq = pair.find('=');
      if (!pair.empty()) params[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
      at = end + 1;
    }
    return params;
  }

 private:
  FakeHttpAnswer Token(const std::string& access, const std::string& refresh) {
    std::string body = "{\"access_token\":\"" + access + "\",\"token_type\":\"bearer\"";
    if (!refresh.empty()) body += ",\"refresh_token\":\"" + refresh + "\"";
    body += ",\"expires_in\":" + std::to_string(lifetime.load()) + "}";
    FakeHttpAnswer answer = FakeHttpAnswer::Status(200, body);
    answer.headers.push_back({"Content-Type", "application/json"});
    return answer;
  }
  FakeHttpAnswer Answer(const FakeHttpRequest& request) {
    const std::string& target = request.target;
    if (target.rfind("/authorize", 0) == 0) {
      const size_t q = target.find('?');
      auto params = Params(q == std::string::npos ? "" : target.substr(q + 1));
      FakeHttpAnswer answer = FakeHttpAnswer::Status(302);
      const std::string state = wrongState ? "forged" : params["state"];
      answer.headers.push_back(
          {"Location", params["redirect_uri"] + "?code=" + goodCode + "&state=" + state});
      return answer;
    }
    if (target.rfind("/token", 0) == 0) {
      // Checked before the grant type, so both grants lose the connection.
      if (resetToken) return FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset);
      auto params = Params(request.body);
      // A missing grant_type reads as empty through operator[], so it matches neither grant and
      // ends in the 400 below.
      if (params["grant_type"] == "authorization_code" && params["code"] == goodCode)
        return Token("new-access", "new-refresh");
      if (params["grant_type"] == "refresh_token" && !refuseRefresh)
        return Token("refreshed-access", omitRefreshToken ? "" : "refreshed-refresh");
      return FakeHttpAnswer::Status(400, "{\"error\":\"invalid_grant\"}");
    }
    return FakeHttpAnswer::Status(404);
  }
};
