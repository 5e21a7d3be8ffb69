// Receivers, fetches on their own threads, and their hand-over on the
// user-interface thread.
#include "host/fetch.h"

#include <iostream>
#include <map>

#include "host/mainwin.h"
#include "host/services.h"

#ifdef BORVIN_HAVE_CURL
#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#endif

namespace {

struct receiver_entry {
  wstr name;
  TReceiverProc proc;
};
// Ids wrap from 0xFFFF back to 1, so a new receiver can overwrite an old one that has the same id.
std::map<INT, receiver_entry> receivers;
INT next_receiver_id = 1;

std::string site_base;     // the plug-in's site
std::string site_address;  // where its addresses go instead
fetch_limits limits;
// Results pile up here until take_download_results swaps them out.
std::vector<download_result> results;

void say(const std::string& text) {
  try {
    // Errors while writing to stderr are swallowed, so reporting never throws.
    std::cerr << "borvin-host: " << text << std::endl;
  } catch (...) {
  }
}

#ifdef BORVIN_HAVE_CURL

// The address actually fetched: the site's own base replaced by --site.
std::string mapped(const std::string& url) {
  std::string_view base = site_base;
  // The address is mapped only when it begins with the site base and the base is followed by the
  // end of the string, '/' or '?'. With site S, "S/x" becomes base + "/x" and "S?q" becomes base +
  // "?q", while "Sx" is fetched as it stands.
  if (site_address.empty() || base.empty() || url.compare(0, base.size(), base) != 0) return url;
  if (url.size() > base.size() && url[base.size()] != '/' && url[base.size()] != '?') return url;
  return site_address + url.substr(base.size());
}

// One fetch. The thread writes body, ok and error, then puts the number in
// `finished`; the UI thread reads them only after that.
struct job {
  WPARAM number = 0;
  std::string url;     // as asked for
  std::string target;  // as fetched
  INT receiver = 0;
  // A copy of the limits taken at start, so a later set_fetch_limits does not affect a fetch
  // already running.
  fetch_limits limits;
  std::string body;
  bool ok = false;
  bool too_large = false;
  std::string error;
  // Joined in deliver_download or end_downloads before the job is erased. Nodes of a std::map do
  // not move, so the pointer the thread holds stays valid while other jobs are added.
  std::thread thread;
};

std::map<WPARAM, job> jobs;  // started and not yet handed over
WPARAM next_job = 1;
std::mutex lock;
std::condition_variable ended;
std::deque<WPARAM> finished;  // guarded by `lock`
// Shared by every running job; start_fetch and end_downloads set it back to false.
std::atomic<bool> cancelling{false};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* j = static_cast<job*>(user);
  size_t n = size * count;
  // Checked before appending. With a limit of 100, a body of 90 and a chunk of 20, the chunk is
  // refused and too_large is set.
  if (j->body.size() + n > j->limits.max_bytes) {
    j->too_large = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  try {
    j->body.append(data, n);
  } catch (...) {
    return 0;
  }
  return n;
}

int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return makes libcurl abort the transfer, which lets end_downloads join the thread.
  return cancelling ? 1 : 0;
}

void run_job(job* j) {
  char detail[CURL_ERROR_SIZE] = {};
  CURLcode rc = CURLE_FAILED_INIT;
  if (CURL* c = curl_easy_init()) {
    curl_easy_setopt(c, CURLOPT_URL, j->target.c_str());
    // Both the first request and any redirect are restricted to http and https.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, j->limits.max_redirects);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, j->limits.connect_seconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, j->limits.total_seconds);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(j->limits.max_bytes));
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);  // a status of 400 or more fails
    // Keeps libcurl from using signals, which it must not do when it runs on a thread other than
    // the main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "borvin-host");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, j);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    rc = curl_easy_perform(c);
    curl_easy_cleanup(c);
  }
  j->ok = rc == CURLE_OK;
  // too_large is checked first, so the size message replaces the generic write error caused by
  // on_data returning 0.
  if (j->too_large || rc == CURLE_FILESIZE_EXCEEDED)
    j->error = "the content is larger than " + std::to_string(j->limits.max_bytes) + " bytes";
  else if (!j->ok)
    j->error = detail[0] ? detail : curl_easy_strerror(rc);
  // A failed fetch keeps no partial body, so the result reports 0 bytes.
  if (!j->ok) j->body.clear();
  // The job's fields are written before the lock is taken; the UI thread reads them only after it
  // takes the number out of `finished` under the same lock.
  std::lock_guard<std::mutex> guard(lock);
  finished.push_back(j->number);
  ended.notify_all();
}

// Posts WM_DOWNLOAD_DONE for every fetch that has ended; with `block`,
// first waits until one has.
void post_finished(bool block) {
  std::deque<WPARAM> done;
  {
    std::unique_lock<std::mutex> guard(lock);
    if (block) ended.wait(guard, [] { return !finished.empty(); });
    done.swap(finished);
  }
  for (WPARAM n : done)
    if (!main_window() || !PostMessageW(main_window(), WM_DOWNLOAD_DONE, n, 0)) deliver_download(n);
}

#endif

}  // namespace

INT add_receiver(LPCWSTR name, TReceiverProc proc) {
  INT id = next_receiver_id;
  next_receiver_id = next_receiver_id == 0xFFFF ? 1 : next_receiver_id + 1;
  wstr copy;
  if (name)
    while (*name) copy.push_back(*name++);
  // A null name is stored as an empty string.
  receivers[id] = {std::move(copy), proc};
  return id;
}

void set_site_address(const std::string& site, const std::string& base) {
  site_base = site;
  site_address = base;
  while (!site_address.empty() && site_address.back() == '/') site_address.pop_back();
}

void set_fetch_limits(const fetch_limits& new_limits) {
  limits = new_limits;
}

std::vector<download_result> take_download_results() {
  std::vector<download_result> taken;
  taken.swap(results);
  return taken;
}

#ifdef BORVIN_HAVE_CURL

void start_fetch(LPCSTR url, INT receiver_id) {
  // libcurl is set up once, on the first fetch; if that fails, every later fetch fails the same
  // way.
  static bool curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  std::string address = url ? url : "";
  if (!curl_ready) {
    say("the download of " + address + " failed: libcurl could not be set up");
    results.push_back({address, false, "libcurl could not be set up", 0});
    return;
  }
  WPARAM number = next_job++;
  // The job is put in the map before its thread starts, so the thread's pointer refers to its
  // final place.
  job& j = jobs[number];
  j.number = number;
  j.url = address;
  j.target = mapped(address);
  j.receiver = receiver_id;
  j.limits = limits;
  cancelling = false;
  say("downloading " + j.target + " ...");
  try {
    // If the thread cannot be created, the entry is removed and the exception goes on to the
    // caller.
    j.thread = std::thread(run_job, &j);
  } catch (...) {
    jobs.erase(number);
    throw;
  }
}

bool downloads_pending() {
  return !jobs.empty();
}

void wait_for_downloads() {
  for (;;) {
    MSG msg;
    // Dispatching runs the WM_DOWNLOAD_DONE handlers, which erase jobs, so `jobs` is checked only
    // after the queue is empty.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (jobs.empty()) return;
    post_finished(true);
  }
}

void deliver_download(WPARAM number) {
  auto it = jobs.find(number);
  if (it == jobs.end()) return;
  job& j = it->second;
  // Joining waits for the thread to return before its fields are read; it has already pushed the
  // number, so little or no waiting is left.
  if (j.thread.joinable()) j.thread.join();
  download_result result{j.url, false, j.error, j.body.size()};
  auto receiver = receivers.find(j.receiver);
  // A missing receiver counts as a failure only for a fetch that succeeded. The receiver is looked
  // up now, so one added after the start still counts.
  if (j.ok && (receiver == receivers.end() || !receiver->second.proc))
    result.error = "no receiver " + std::to_string(j.receiver) + " was registered";
  if (!result.error.empty()) {
    say("the download of " + j.target + " failed: " + result.error);
  } else {
    say("downloaded " + j.target + " (" + std::to_string(j.body.size()) + " bytes)");
    result.ok = true;
  }
  // The body is moved out and the job erased before the receiver runs, so the receiver can start
  // new fetches without invalidating `j`.
  std::string body = std::move(j.body);  // NUL-terminated by std::string
  jobs.erase(it);
  results.push_back(result);
  if (result.ok) receiver->second.proc(body.c_str());
}

void end_downloads() {
  // Setting this first makes on_progress abort running transfers, so the joins below return.
  cancelling = true;
  for (auto& [number, j] : jobs)
    if (j.thread.joinable()) j.thread.join();
  jobs.clear();
  {
    std::lock_guard<std::mutex> guard(lock);
    // Numbers not yet posted are dropped. A WM_DOWNLOAD_DONE already in the queue later finds no
    // job, and deliver_download does nothing.
    finished.clear();
  }
  cancelling = false;
  receivers.clear();
  next_receiver_id = 1;
  results.clear();
}

#else  // no libcurl: fetching is not available

void start_fetch(LPCSTR url, INT /*receiver_id*/) {
  std::string address = url ? url : "";
  say("the download of " + address + " failed: fetching is not available in this build");
  // Without libcurl, each fetch fails at once and its result is recorded straight away.
  results.push_back({address, false, "fetching is not available in this build", 0});
}

bool downloads_pending() {
  return false;
}

void wait_for_downloads() {}

void deliver_download(WPARAM) {}

void end_downloads() {
  receivers.clear();
  next_receiver_id = 1;
  results.clear();
}

#endif
