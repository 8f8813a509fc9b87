/*
 * Sends requests through Emscripten's fetch and turns each outcome into a Response. start() checks
 * the request and keeps what the fetch needs in a Pending, passed along as userData; on_ok or
 * on_error brings it to finish(), which frees it and runs the callback. The transport must outlive
 * its fetches, since each Pending points at its counter.
 */
#include "engine/net/fetch_http.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zint::net {

namespace {

// Owned by start() until the fetch is accepted, then carried by userData until finish() takes it
// back.
struct Pending {
  int* in_flight = nullptr;  // the transport's count
  Done done;
  std::size_t max_answer = 0;
  std::vector<std::string> header_store;
  std::vector<const char*> header_ptrs;
  std::string body;
};

void finish(emscripten_fetch_t* f, bool transferred) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(f->userData));
  Response r;
  if (transferred && f->status != 0) {
    if (f->numBytes > p->max_answer) {
      r.result = Result::TooLarge;
    } else {
      r.status = f->status;
      r.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
    }
  } else {
    r.result = Result::Failed;  // no answer: refused, offline or timed out
  }
  // The body is already copied, so the fetch can go. The count drops before the callback, so done
  // sees in_flight() without this request.
  emscripten_fetch_close(f);
  --*p->in_flight;
  if (p->done) p->done(r);
}

void on_ok(emscripten_fetch_t* f) { finish(f, true); }
// fetch reports 4xx and 5xx answers here too: they are answers all the same.
void on_error(emscripten_fetch_t* f) { finish(f, f->status != 0); }

}  // namespace

StartError FetchHttp::start(Request request, Done done) {
  if (!allowed_url(request.url)) return StartError::BadUrl;
  // requestMethod has 32 chars with its terminator, so 31 is the longest name that strncpy below
  // would not cut.
  if (request.method.size() >= 32) return StartError::StartFailed;
  auto p = std::make_unique<Pending>();
  p->in_flight = &_in_flight;
  p->done = std::move(done);
  p->max_answer = request.max_answer;
  p->body = std::move(request.body);
  for (auto& [k, v] : request.headers) {
    p->header_store.push_back(k);
    p->header_store.push_back(v);
  }
  // Pointers are taken only once header_store is complete: growing it moves the strings and would
  // leave earlier c_str() values dangling.
  for (const std::string& s : p->header_store) p->header_ptrs.push_back(s.c_str());
  p->header_ptrs.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, request.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.requestHeaders = p->header_ptrs.data();
  if (!p->body.empty()) {
    attr.requestData = p->body.data();
    attr.requestDataSize = p->body.size();
  }
  // Seconds to milliseconds: 15.0 becomes 15000.
  attr.timeoutMSecs = request.timeout > 0 ? static_cast<unsigned long>(request.timeout * 1000.0) : 0;
  attr.onsuccess = on_ok;
  attr.onerror = on_error;
  attr.userData = p.get();
  emscripten_fetch_t* f = emscripten_fetch(&attr, request.url.c_str());
  if (!f) return StartError::StartFailed;
  p.release();
  ++_in_flight;
  return StartError::Started;
}

// Downloads to a file are not offered in the browser (the patch loader is off
// there).
StartError FetchHttp::download(DownloadRequest, OnProgress, Done) { return StartError::NoBackend; }

}  // namespace zint::net
