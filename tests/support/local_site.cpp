// The local games site of local_site.h.
#include "support/local_site.h"

#include <httplib.h>

#include <thread>

namespace {

const char BODY[] = "[White \"Ivanova, Anna\"]\n[Black \"Petrova, Olga\"]\n\n1. e4 e5 1/2-1/2\n";

// Answers by the id parameter alone. A missing id reads as empty and, like every unlisted id
// except 500, gets a 404.
void answer(const httplib::Request& req, httplib::Response& res) {
  std::string id = req.get_param_value("id");
  if (id == "1") {
    res.set_content(download_body(), "application/x-chess-pgn");
  } else if (id == "2") {
    res.set_content("", "application/x-chess-pgn");
  } else if (id == "3") {
    res.set_redirect("/public/download.jsp?id=1");
  } else if (id == "4") {
    res.set_redirect("/public/download.jsp?id=4");
  } else if (id == "5") {
    res.set_content(std::string(4096, 'x'), "text/plain");
  } else {
    res.status = id == "500" ? 500 : 404;
    res.set_content("no such player", "text/plain");
  }
}

}  // namespace

std::string download_body() {
  // std::string(BODY) stops at the array's own terminator, so the NUL is appended separately,
  // followed by the trailing text.
  return std::string(BODY) + std::string(1, '\0') + "after the NUL";
}

std::string local_site() {
  // The lambda runs once per process. The server is static, so the detached thread keeps listening
  // after the lambda returns. A failed bind leaves base empty for good.
  static std::string base = [] {
    static httplib::Server server;
    server.Get("/public/download.jsp", answer);
    int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return std::string();
    std::thread([] { server.listen_after_bind(); }).detach();
    return "http://127.0.0.1:" + std::to_string(port);
  }();
  return base;
}
