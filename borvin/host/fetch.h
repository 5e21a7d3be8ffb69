// Downloads for the plug-in: receivers registered with host service 10009
// and fetches started with host service 79. A fetch runs on a thread of its
// own (libcurl), away from the user-interface thread; when it ends, the UI
// thread posts WM_DOWNLOAD_DONE to the main window, whose procedure hands
// the body, NUL-terminated, to the receiver. A failed fetch is reported on
// stderr (the address and the cause) and its receiver is not called.
// Builds without libcurl (Windows) report every fetch as not available.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plugcommon.h"

// Posted to the main window when a fetch has ended; wParam is its number.
constexpr UINT WM_DOWNLOAD_DONE = WM_APP + 79;

// Service 10009: keeps the receiver under a new 16-bit id (1, 2, ...) and
// returns it.
INT add_receiver(LPCWSTR name, TReceiverProc proc);

// Service 79: starts fetching `url` for receiver `receiver_id` and returns at
// once; "downloading URL" goes to stderr. An address on the plug-in's site is
// fetched from the site set with set_site_address instead. Only http and
// https are fetched.
void start_fetch(LPCSTR url, INT receiver_id);

// Where the addresses of the plug-in's site go (--site): an address that
// begins with `site` (the site's scheme and host) is fetched from
// `base` instead: scheme, host and port, e.g. "http://127.0.0.1:8080" (a
// trailing slash is dropped). Empty `base`: the site itself.
void set_site_address(const std::string& site, const std::string& base);

// Limits of every fetch started from now on.
struct fetch_limits {
  long connect_seconds = 20;             // to connect
  long total_seconds = 600;              // for the whole transfer
  long max_redirects = 5;                // redirects followed
  size_t max_bytes = size_t{256} << 20;  // size of the body
};
void set_fetch_limits(const fetch_limits& limits);

// One fetch as it ended.
struct download_result {
  std::string url;    // as the plug-in asked for it
  bool ok = false;    // the receiver got the body
  std::string error;  // the cause, when not ok
  size_t bytes = 0;   // size of the body
};

// Whether a fetch has been started and not yet handed over.
bool downloads_pending();

// Runs the host's part of the message loop until every fetch started has
// ended and been handed over (receiver called, or failure reported). Safe
// to call with none pending.
void wait_for_downloads();

// Called by the main window on WM_DOWNLOAD_DONE: hands fetch `number` to its
// receiver, or reports its failure.
void deliver_download(WPARAM number);

// The fetches handed over since the last call, oldest first; emptied.
std::vector<download_result> take_download_results();

// Stops fetches still running, waits for their threads and forgets them and
// the receivers (end of a session).
void end_downloads();
