// A stand-in for the online games site on 127.0.0.1, for the download tests:
// cpp-httplib serving /public/download.jsp?id=N on a thread of its own.
//   id=1    200, PGN text with a NUL byte after the game (download_body())
//   id=2    200, empty
//   id=3    302 to id=1
//   id=4    302 to itself (a redirect loop)
//   id=5    200, 4096 bytes of 'x'
//   id=404  404;  id=500  500
#pragma once

#include <string>

// Starts the server once per process; returns its base address
// ("http://127.0.0.1:PORT"), or "" when it could not start.
std::string local_site();

// The body served for id=1, NUL byte and the text after it included.
std::string download_body();
