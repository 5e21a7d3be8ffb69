// Host services 10009 and 79 against the local games site: what reaches the
// receiver, and which failures are reported instead.
#include <gtest/gtest.h>

#include <cstring>

#include "host/fetch.h"
#include "host/mainwin.h"
#include "host/services.h"
#include "public/siteinfo.h"
#include "support/local_site.h"

namespace {

// Collects every body passed to the receiver. SetUp clears it, so each test sees only its own
// calls.
std::vector<std::string> received;
// The content is copied as a NUL-terminated string, so a body with an embedded NUL reaches the
// test cut at that NUL.
void WINAPI receive(LPCSTR content) {
  received.emplace_back(content);
}

// Each test gets a fresh main window, the local site as SITE_BASE_ADDRESS, fixed fetch limits and
// one receiver named "База". TearDown resets the host services, so receiver ids start again at 1.
class Fetch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string message;
    ASSERT_TRUE(create_main_window(message)) << message;
    ASSERT_NE("", local_site()) << "the local site did not start";
    set_site_address(SITE_BASE_ADDRESS, local_site());
    // The last limit is the byte size that case "5" exceeds, as its error "larger than 1000 bytes"
    // shows.
    set_fetch_limits({5, 20, 3, 1000});
    received.clear();
    id_ = reinterpret_cast<TRegisterReceiver>(host_resolver(SVC_RECEIVER))(U16("База"), receive);
  }
  void TearDown() override {
    set_site_address(SITE_BASE_ADDRESS, "");
    set_fetch_limits({});
    destroy_main_window();
    reset_host_services();
  }
  // Asks for the site's download of player `id` and waits until it is over.
  download_result fetch(const std::string& id) {
    std::string url = std::string(SITE_BASE_ADDRESS) + "/public/download.jsp?id=" + id;
    reinterpret_cast<TFetchUrl>(host_resolver(SVC_FETCH_URL))(url.c_str(), id_);
    // The download must still be pending right after the call, because the service returns before
    // the transfer is over.
    EXPECT_TRUE(downloads_pending());
    wait_for_downloads();
    EXPECT_FALSE(downloads_pending());
    std::vector<download_result> results = take_download_results();
    EXPECT_EQ(1u, results.size());
    // Returns an empty result when nothing arrived, so the caller's checks fail instead of reading
    // past the vector.
    if (results.empty()) return {};
    EXPECT_EQ(url, results[0].url) << "named as the plug-in asked";
    return results[0];
  }
  INT id_ = 0;
};

// The fixture's receiver got 1, and the next one registered gets 2.
TEST_F(Fetch, ReceiversGetSixteenBitIdsInTurn) {
  auto add = reinterpret_cast<TRegisterReceiver>(host_resolver(SVC_RECEIVER));
  EXPECT_EQ(1, id_);
  EXPECT_EQ(2, add(U16("Другой"), receive));
}

TEST_F(Fetch, TheBodyReachesTheReceiverNulTerminated) {
  const struct {
    const char* id;
    std::string body;  // as the receiver reads it, up to the first NUL
  } cases[] = {
      {"1", download_body().substr(0, download_body().find('\0'))},
      {"2", ""},                                                     // empty
      {"3", download_body().substr(0, download_body().find('\0'))},  // redirected
  };
  for (const auto& c : cases) {
    received.clear();
    download_result r = fetch(c.id);
    EXPECT_TRUE(r.ok) << c.id << ": " << r.error;
    ASSERT_EQ(1u, received.size()) << c.id;
    EXPECT_EQ(c.body, received[0]) << c.id;
  }
  // `bytes` counts the whole body of download 1, including the NUL that the receiver's copy stops
  // at.
  EXPECT_EQ(download_body().size(), fetch("1").bytes) << "the whole body, NUL included, arrived";
}

TEST_F(Fetch, FailuresAreReportedAndTheReceiverIsNotCalled) {
  const struct {
    const char* id;
    const char* cause;
  } cases[] = {
      {"404", "404"},
      {"500", "500"},
      {"4", "redirect"},                // more redirects than the limit
      {"5", "larger than 1000 bytes"},  // over the size limit
  };
  for (const auto& c : cases) {
    download_result r = fetch(c.id);
    EXPECT_FALSE(r.ok) << c.id;
    EXPECT_NE(std::string::npos, r.error.find(c.cause)) << c.id << ": " << r.error;
  }
  EXPECT_TRUE(received.empty());
}

// Both results come back in call order: the file: address is refused, and the second names the
// unknown receiver 77. Neither call reaches the receiver.
TEST_F(Fetch, OnlyWebAddressesAreFetchedAndAnUnknownReceiverGetsNothing) {
  auto fetch_url = reinterpret_cast<TFetchUrl>(host_resolver(SVC_FETCH_URL));
  fetch_url("file:///etc/passwd", id_);
  std::string url = std::string(SITE_BASE_ADDRESS) + "/public/download.jsp?id=1";
  fetch_url(url.c_str(), 77);
  wait_for_downloads();
  std::vector<download_result> results = take_download_results();
  ASSERT_EQ(2u, results.size());
  EXPECT_FALSE(results[0].ok);
  EXPECT_FALSE(results[1].ok);
  EXPECT_NE(std::string::npos, results[1].error.find("no receiver 77")) << results[1].error;
  EXPECT_TRUE(received.empty());
}

}  // namespace
