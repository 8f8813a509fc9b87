/*
 * Runs requests and file downloads side by side on one libcurl multi handle. start and download
 * fill a Transfer, configure it through Impl::setup and pass it to Impl::add; afterwards pump
 * moves the bytes, which arrive in on_body, and hands each outcome to its Done. A refused start
 * returns a StartError and does not call Done. libcurl holds the raw address of each Transfer, so
 * a Transfer must stay where it is until its handle is released.
 */
#include "engine/net/curl_http.h"

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>

#include "engine/core/log.h"

namespace zint::net {

namespace {

void global_init() {
  // libcurl's global state belongs to the process, so several CurlHttp objects share one
  // initialisation.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A set `file` marks a download: on_body then writes to it under max_bytes, and otherwise collects
// `body` under max_answer.
struct Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  Done done;
  OnProgress progress;
  std::string body;
  std::size_t max_answer = 0;
  std::int64_t max_bytes = 0;  // downloads
  std::int64_t received = 0;
  std::unique_ptr<std::ofstream> file;
  std::filesystem::path file_path;
  bool too_large = false;
  bool file_failed = false;
  bool finished = false;
  CURLcode code = CURLE_OK;
};

// Returning fewer bytes than given makes libcurl abort the transfer. The flag set just before
// records the cause for result_of.
std::size_t on_body(char* data, std::size_t one, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t size = one * n;
  t->received += static_cast<std::int64_t>(size);
  if (t->file) {
    // A max_bytes of zero or less means no cap.
    if (t->max_bytes > 0 && t->received > t->max_bytes) {
      t->too_large = true;
      return 0;
    }
    t->file->write(data, static_cast<std::streamsize>(size));
    if (!*t->file) {
      t->file_failed = true;
      return 0;
    }
    return size;
  }
  // Checked before appending, so the body never exceeds the cap: with max_answer 10 and 8 bytes
  // held, a chunk of 2 fits and one of 3 aborts.
  if (t->body.size() + size > t->max_answer) {
    t->too_large = true;
    return 0;
  }
  t->body.append(data, size);
  return size;
}

Result result_of(const Transfer& t) {
  if (t.code == CURLE_OK) return Result::Ok;
  // Our own aborts all reach libcurl as the same write error, so the flags are asked before the
  // code.
  if (t.too_large) return Result::TooLarge;
  if (t.file_failed) return Result::FileError;
  if (t.code == CURLE_OPERATION_TIMEDOUT) return Result::TimedOut;
  return Result::Failed;
}

}  // namespace

struct CurlHttp::Impl {
  Options options;
  CURLM* multi = nullptr;
  std::list<std::unique_ptr<Transfer>> transfers;

  // Common settings; false when libcurl refused one of them.
  bool setup(Transfer& t, const std::string& url,
             const std::vector<std::pair<std::string, std::string>>& hdrs) {
    CURL* e = t.easy;
    bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    // Without this libcurl may use signals for timeouts, which would affect the whole process.
    ok = ok && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // Loopback addresses are reached directly even when the environment names a proxy.
    ok = ok && curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1") == CURLE_OK;
    if (!options.test_ca_file.empty())
      ok = ok && curl_easy_setopt(e, CURLOPT_CAINFO, options.test_ca_file.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK;
    // Lets pump get from a finished easy handle back to its Transfer.
    ok = ok && curl_easy_setopt(e, CURLOPT_PRIVATE, &t) == CURLE_OK;
    // A name without a value removes the header. libcurl could otherwise send "Expect:
    // 100-continue" with a larger body and wait for the server's reply before sending it.
    t.headers = curl_slist_append(t.headers, "Expect:");
    for (const auto& [k, v] : hdrs) {
      // A header holding a line break would add lines of its own.
      if (k.find_first_of("\r\n:") != std::string::npos || v.find_first_of("\r\n") != std::string::npos)
        return false;
      t.headers = curl_slist_append(t.headers, (k + ": " + v).c_str());
    }
    // libcurl does not copy the list, so it stays in the Transfer until release.
    ok = ok && curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers) == CURLE_OK;
    return ok;
  }

  StartError add(std::unique_ptr<Transfer> t) {
    if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
      release(*t);
      return StartError::StartFailed;
    }
    transfers.push_back(std::move(t));
    return StartError::Started;
  }

  // A handle that was added to the multi handle must be removed from it before this. The easy
  // handle goes first because it still refers to the header list.
  static void release(Transfer& t) {
    if (t.easy) curl_easy_cleanup(t.easy);
    if (t.headers) curl_slist_free_all(t.headers);
    t.easy = nullptr;
    t.headers = nullptr;
  }
};

CurlHttp::CurlHttp() : CurlHttp(Options{}) {}

CurlHttp::CurlHttp(Options options) : _impl(std::make_unique<Impl>()) {
  global_init();
  _impl->options = std::move(options);
  _impl->multi = curl_multi_init();
  if (!_impl->multi) log::error("net: libcurl could not start; nothing will be sent");
}

// Transfers still under way are dropped without calling their Done. The multi handle is cleaned up
// last, after its easy handles have left it.
CurlHttp::~CurlHttp() {
  for (auto& t : _impl->transfers) {
    if (_impl->multi && t->easy) curl_multi_remove_handle(_impl->multi, t->easy);
    Impl::release(*t);
  }
  if (_impl->multi) curl_multi_cleanup(_impl->multi);
}

StartError CurlHttp::start(Request request, Done done) {
  if (!allowed_url(request.url)) return StartError::BadUrl;
  if (!_impl->multi) return StartError::StartFailed;
  auto t = std::make_unique<Transfer>();
  t->easy = curl_easy_init();
  if (!t->easy) return StartError::StartFailed;
  t->done = std::move(done);
  t->max_answer = request.max_answer;
  bool ok = _impl->setup(*t, request.url, request.headers);
  CURL* e = t->easy;
  // Zero or less sets no limit on the whole transfer; 0.5 becomes 500 ms.
  if (request.timeout > 0)
    ok = ok &&
         curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout * 1000.0)) == CURLE_OK;
  if (request.method == "GET") {
    ok = ok && curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  } else if (request.method == "POST" || request.method == "PUT" || request.method == "DELETE" ||
             request.method == "PATCH") {
    // Changes only the method's name; the body comes from the POST options below. A DELETE without
    // a body skips them, while an empty POST still sends a body of length 0.
    ok = ok && curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str()) == CURLE_OK;
    if (request.method != "DELETE" || !request.body.empty()) {
      // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise the
      // copy would stop at the first NUL. A copy is needed because `request` is gone once start
      // returns.
      ok = ok && curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                  static_cast<curl_off_t>(request.body.size())) == CURLE_OK;
      ok = ok && curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str()) == CURLE_OK;
    }
  } else {
    ok = false;
  }
  if (!ok) {
    Impl::release(*t);
    return StartError::StartFailed;
  }
  return _impl->add(std::move(t));
}

StartError CurlHttp::download(DownloadRequest request, OnProgress progress, Done done) {
  if (!allowed_url(request.url)) return StartError::BadUrl;
  if (!_impl->multi) return StartError::StartFailed;
  auto t = std::make_unique<Transfer>();
  t->file = std::make_unique<std::ofstream>(request.to, std::ios::binary | std::ios::trunc);
  t->file_path = request.to;
  if (!*t->file) return StartError::StartFailed;
  t->easy = curl_easy_init();
  if (!t->easy) return StartError::StartFailed;
  t->done = std::move(done);
  t->progress = std::move(progress);
  t->max_bytes = request.max_bytes;
  bool ok = _impl->setup(*t, request.url, request.headers);
  CURL* e = t->easy;
  ok = ok && curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  // A download has no overall time limit. It ends when its speed stays below the given rate for
  // stall_seconds.
  if (request.stall_seconds > 0) {
    ok = ok && curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(request.stall_bytes_per_s)) ==
                   CURLE_OK;
    ok = ok &&
         curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_seconds)) == CURLE_OK;
  }
  if (!ok) {
    Impl::release(*t);
    return StartError::StartFailed;
  }
  return _impl->add(std::move(t));
}

void CurlHttp::pump() {
  if (!_impl->multi) return;
  int running = 0;
  curl_multi_perform(_impl->multi, &running);
  // Progress of the downloads still running.
  for (auto& t : _impl->transfers) {
    if (!t->progress || t->finished) continue;
    // Stays -1 when the server has not told the length.
    curl_off_t total = -1;
    curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    t->progress({t->received, total});
  }
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(_impl->multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    if (!t) continue;
    t->code = m->data.result;
    // Only marked here; the loop below takes it out of the list.
    t->finished = true;
  }
  // Callbacks last: one may start new transfers.
  std::vector<std::unique_ptr<Transfer>> done;
  for (auto it = _impl->transfers.begin(); it != _impl->transfers.end();) {
    if ((*it)->finished) {
      // Moved out before any Done runs, so a callback that starts a transfer cannot disturb this
      // loop, and in_flight no longer counts the finished ones.
      done.push_back(std::move(*it));
      it = _impl->transfers.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& t : done) {
    Response r;
    r.result = result_of(*t);
    if (r.result == Result::Ok) {
      long status = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
      r.status = static_cast<int>(status);
      r.body = std::move(t->body);
    }
    if (t->file) {
      // Closing flushes the last buffered bytes, so a write error may show only now.
      t->file->close();
      if (r.result == Result::Ok && !*t->file) {
        r.result = Result::FileError;
        r.status = 0;
      }
      // Half a file, or a service's error page, is never left as the download.
      if (r.result != Result::Ok || r.status < 200 || r.status > 299) {
        std::error_code ec;
        std::filesystem::remove(t->file_path, ec);
      }
    }
    // Closes with received equal to total, even where the length was unknown.
    if (t->progress && r.result == Result::Ok) t->progress({t->received, t->received});
    // The handle leaves the multi handle before it is freed, and both happen before Done.
    curl_multi_remove_handle(_impl->multi, t->easy);
    Impl::release(*t);
    if (t->done) t->done(r);
  }
}

int CurlHttp::in_flight() const { return static_cast<int>(_impl->transfers.size()); }

}  // namespace zint::net
