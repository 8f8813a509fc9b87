/*
 * Plays the transport without a network: start and download record what was asked in _sent, and
 * nothing more happens until answer or fail settles an entry by its index. Settled entries stay in
 * _sent, marked as answered, so the indexes from find and pending stay valid as more requests
 * arrive.
 */
#include "engine/net/fake_http.h"

#include <cctype>

#include "engine/io/files.h"

namespace zint::net {

// Compares names without regard to case and returns the first match, or "" when there is none.
std::string FakeHttp::Sent::header(std::string_view name) const {
  for (const auto& [k, v] : request.headers) {
    if (k.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < k.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(k[i])) != std::tolower(static_cast<unsigned char>(name[i])))
        same = false;
    if (same) return v;
  }
  return "";
}

StartError FakeHttp::start(Request request, Done done) {
  if (!allowed_url(request.url)) return StartError::BadUrl;
  // The refusal works once and then resets. A bad URL returns earlier and does not use it up.
  if (_refuse != StartError::Started) {
    const StartError e = _refuse;
    _refuse = StartError::Started;
    return e;
  }
  Sent sent;
  sent.request = std::move(request);
  sent.done = std::move(done);
  _sent.push_back(std::move(sent));
  return StartError::Started;
}

StartError FakeHttp::download(DownloadRequest request, OnProgress progress, Done done) {
  Request r;
  r.url = std::move(request.url);
  r.headers = std::move(request.headers);
  r.timeout = 0;
  const StartError e = start(std::move(r), std::move(done));
  if (e == StartError::Started) {
    // start has just appended this entry, so back() is the right one.
    Sent& s = _sent.back();
    s.download = true;
    s.to = std::move(request.to);
    s.max_bytes = request.max_bytes;
    s.progress = std::move(progress);
  }
  return e;
}

void FakeHttp::progress(int i, std::int64_t received, std::int64_t total) {
  if (i < 0 || i >= static_cast<int>(_sent.size()) || _sent[i].answered || !_sent[i].progress) return;
  _sent[i].progress(Progress{received, total});
}

int FakeHttp::in_flight() const {
  int n = 0;
  for (const Sent& s : _sent) n += s.answered ? 0 : 1;
  return n;
}

std::vector<int> FakeHttp::pending() const {
  std::vector<int> out;
  for (std::size_t i = 0; i < _sent.size(); ++i)
    if (!_sent[i].answered) out.push_back(static_cast<int>(i));
  return out;
}

int FakeHttp::find(std::string_view method, std::string_view path_end) const {
  for (std::size_t i = 0; i < _sent.size(); ++i) {
    const Sent& s = _sent[i];
    if (s.answered || s.request.method != method) continue;
    std::string_view url = s.request.url;
    // Matches the end of the whole URL, query included: "/items" does not find "/items?page=2".
    // The oldest unanswered request wins.
    if (url.size() >= path_end.size() && url.substr(url.size() - path_end.size()) == path_end)
      return static_cast<int>(i);
  }
  return -1;
}

void FakeHttp::answer(int i, int status, std::string body) {
  // An index out of range or an entry already settled is ignored, so Done runs at most once.
  if (i < 0 || i >= static_cast<int>(_sent.size()) || _sent[i].answered) return;
  _sent[i].answered = true;
  Response r;
  r.status = status;
  if (_sent[i].download) {
    if (status / 100 == 2 && static_cast<std::int64_t>(body.size()) > _sent[i].max_bytes) {
      r.status = 0;
      r.result = Result::TooLarge;
    } else if (status / 100 == 2 && !io::write_atomic(_sent[i].to, body)) {
      r.status = 0;
      r.result = Result::FileError;
    }
  } else {
    r.body = std::move(body);
  }
  Done done = std::move(_sent[i].done);  // _sent may grow inside the callback
  if (done) done(r);
}

void FakeHttp::fail(int i, Result result) {
  if (i < 0 || i >= static_cast<int>(_sent.size()) || _sent[i].answered) return;
  // Set before the callback, so in_flight and pending already leave this entry out when Done runs.
  _sent[i].answered = true;
  Response r;
  r.result = result;
  Done done = std::move(_sent[i].done);
  if (done) done(r);
}

}  // namespace zint::net
