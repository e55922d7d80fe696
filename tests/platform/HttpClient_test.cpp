/*
 * Runs THttpClient against a local HTTP server whose answers each test sets up as routes, and
 * checks bodies, cookies, redirects, size limits, callbacks and timeouts. A route has to be
 * registered before the client asks for it; a path without one is answered with 404. Download
 * failures are compared through ErrorOf as text that names the address first asked for and then
 * the reason. Exceptions thrown by the caller's own callbacks must come through without that
 * wrapping. The last test needs no server and checks the URL helpers alone.
 */
#include "platform/HttpClient.h"

#include "platform/Errors.h"
#include "support/ErrorOf.h"
#include "support/PyHttpServer.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Each test gets a fresh fixture object and so its own server, which keeps routes and recorded
// requests from leaking between tests.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { FServer = std::make_unique<TPyHttpServer>(TestCaseFolder("http").string()); }
  TPyHttpServer& Server() { return *FServer; }

  std::unique_ptr<TPyHttpServer> FServer;
};

THttpRoute Body(std::string body) {
  THttpRoute r;
  r.Body = std::move(body);
  return r;
}

// The default body gives an error answer some content, so the tests show that Get throws rather
// than returning the error page.
THttpRoute Status(int status, std::string body = "<html>error page</html>") {
  THttpRoute r;
  r.Status = status;
  r.Body = std::move(body);
  return r;
}

// The location goes into the header as given, so a test can pass a full address, a bare path such
// as "/loop" or another scheme.
THttpRoute MovedTo(const std::string& location) {
  THttpRoute r;
  r.Status = 302;
  r.Headers = {{"Location", location}};
  return r;
}

}  // namespace

TEST_F(HttpClientTest, GetSendsTheHeadersAndKeepsCookies) {
  THttpRoute first = Body("one");
  first.Headers = {{"Set-Cookie", "session=abc; Path=/"}};
  Server().Route("/first", first);
  // Length 9 is 3 for "two", 1 for the NUL and 5 for "bytes". It shows that a body is not cut at a
  // NUL.
  Server().Route("/second", Body(std::string("two\0bytes", 9)));
  THttpClient client;
  EXPECT_EQ(client.Get(Server().Url("/first"), 100), "one");
  // Must follow the request for "/first" on the same client, because that answer sets the cookie
  // expected here.
  EXPECT_EQ(client.Get(Server().Url("/second"), 100), std::string("two\0bytes", 9));

  const auto requests = Server().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].UserAgent, "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(requests[0].Accept, "text/html, */*");
  EXPECT_EQ(requests[0].Cookie, "");
  EXPECT_EQ(requests[1].Cookie, "session=abc");
}

TEST_F(HttpClientTest, ErrorAnswersAndRefusedAddressesThrowNamingTheAddress) {
  Server().Route("/gone", Status(404));
  Server().Route("/broken", Status(500));
  Server().Route("/to-file", MovedTo("file:///etc/passwd"));
  Server().Route("/to-ftp", MovedTo("ftp://127.0.0.1/x"));
  Server().Route("/loop", MovedTo("/loop"));
  THttpClient client;
  // The url is the address passed in, also for redirects: the message names "/to-file", not the
  // file address it leads to.
  struct Case {
    std::string url, reason;
  } cases[] = {
      {Server().Url("/gone"), "The server answered 404."},
      {Server().Url("/missing"), "The server answered 404."},
      {Server().Url("/broken"), "The server answered 500."},
      {Server().Url("/to-file"), "It leads to an address that is not http or https."},
      {Server().Url("/to-ftp"), "It leads to an address that is not http or https."},
      {Server().Url("/loop"), "It redirects more than 5 times."},
      {"file:///etc/passwd", "It is not an http or https address."},
      {"ftp://127.0.0.1/x", "It is not an http or https address."},
      {"http:///nohost", "It is not an http or https address."},
      {Server().Url("/with blank"), "It is not an http or https address."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(ErrorOf([&] { client.Get(c.url, 1000); }), "Cannot download \"" + c.url + "\". " + c.reason);
    // Head must refuse the same addresses with the same text as Get.
    EXPECT_EQ(ErrorOf([&] { client.Head(c.url); }), "Cannot download \"" + c.url + "\". " + c.reason);
  }
  // The refused addresses were never asked for; 302 to http is followed.
  for (const THttpRequest& r : Server().Requests()) EXPECT_EQ(r.Path.find("nohost"), std::string::npos);
  Server().Route("/moved", MovedTo(Server().Url("/target")));
  Server().Route("/target", Body("arrived"));
  EXPECT_EQ(client.Get(Server().Url("/moved"), 100), "arrived");
}

TEST_F(HttpClientTest, SizeCapHoldsWithAndWithoutAnnouncedLength) {
  Server().Route("/announced", Body(std::string(5000, 'a')));
  // A chunked answer announces no length, so the limit can only take effect while the body is
  // arriving.
  THttpRoute chunked = Body(std::string(5000, 'b'));
  chunked.Chunked = true;
  chunked.Pieces = 5;
  Server().Route("/chunked", chunked);
  THttpClient client;
  for (const char* path : {"/announced", "/chunked"}) {
    const std::string url = Server().Url(path);
    // The limit is inclusive: a body of 5000 bytes fails at 4999 and passes at 5000.
    EXPECT_EQ(ErrorOf([&] { client.Get(url, 4999); }),
              "Cannot download \"" + url + "\". It is larger than 4999 bytes.");
    EXPECT_EQ(client.Get(url, 5000).size(), 5000u);
  }
  EXPECT_EQ(client.Head(Server().Url("/announced")), 5000);
  // -1 stands for a length the server did not announce, which keeps it apart from an empty body of
  // length 0.
  EXPECT_EQ(client.Head(Server().Url("/chunked")), -1);
  // Head can refuse by the announced length, 5000 against a limit of 4999, without receiving a
  // body.
  EXPECT_NE(ErrorOf([&] { client.Head(Server().Url("/announced"), 4999); }), "");
}

TEST_F(HttpClientTest, SinkAndProgressSeeTheBodyAndCanEndTheTransfer) {
  THttpRoute slow = Body(std::string(4000, 'x'));
  slow.Pieces = 4;
  slow.PauseMs = 30;
  slow.Hold = "seen";  // the rest waits until the progress has seen the first part
  Server().Route("/slow", slow);
  THttpClient client;
  std::string got;
  std::vector<std::pair<int64_t, int64_t>> seen;
  // GetTo hands the body to the sink piece by piece and returns the number of bytes received, here
  // 4000.
  const int64_t n = client.GetTo(
      Server().Url("/slow"), [&](std::string_view piece) { got.append(piece); }, 10000,
      [&](int64_t received, int64_t announced) {
        seen.emplace_back(received, announced);
        // Lets the server go on once some bytes have been reported. The check for more than 0
        // matters because a call may come before the first byte, and releasing then would not
        // prove that a partial body was seen.
        if (received > 0) Server().Release("seen");
      });
  EXPECT_EQ(n, 4000);
  EXPECT_EQ(got, std::string(4000, 'x'));
  ASSERT_FALSE(seen.empty());
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].first, seen[i - 1].first);
  // At least one report must lie strictly between 0 and 4000, which shows that progress arrives
  // during the transfer and not just at its end.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](auto& s) { return s.first > 0 && s.first < 4000; }));
  EXPECT_EQ(seen.back().second, 4000);

  // An exception from a callback ends the transfer and comes out as it was thrown.
  EXPECT_THROW(client.GetTo(
                   Server().Url("/slow"), [](std::string_view) {}, 10000,
                   [](int64_t received, int64_t) {
                     if (received > 0) Abort();
                   }),
               EAbort);
  // The sink's message comes out as plain "disk full", without "Cannot download" in front, so a
  // caller can tell its own error from a network one.
  EXPECT_EQ(ErrorOf([&] {
              client.GetTo(
                  Server().Url("/slow"), [](std::string_view) { throw EZevroError("disk full"); }, 10000);
            }),
            "disk full");
  // The client is usable after that.
  EXPECT_EQ(client.Get(Server().Url("/slow"), 10000).size(), 4000u);
}

TEST_F(HttpClientTest, SilentServerAndClosedPortFailInTime) {
  THttpRoute silent = Body("late");
  // The stall of 4000 ms is far longer than the timeout of 1000 ms. Staying below 3 seconds
  // therefore proves that the client gave up by itself, with 2 seconds to spare on a slow machine.
  silent.StallMs = 4000;
  Server().Route("/silent", silent);
  THttpOptions options;
  options.StallTimeoutMs = 1000;
  THttpClient client(options);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { client.Get(Server().Url("/silent"), 100); }),
            "Cannot download \"" + Server().Url("/silent") + "\". The server did not answer in time.");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

  // Port 1 on the loopback: nothing listens there.
  const std::string closed = "http://127.0.0.1:1/x";
  const std::string error = ErrorOf([&] { client.Get(closed, 100); });
  // rfind with position 0 tests for a prefix. The reason after it is left open and printed if the
  // check fails.
  EXPECT_EQ(error.rfind("Cannot download \"" + closed + "\". ", 0), 0u) << error;
}

TEST(HttpUrl, SchemesAndEscapes) {
  EXPECT_TRUE(IsHttpUrl("http://h/x"));
  EXPECT_TRUE(IsHttpUrl("HTTPS://h"));
  EXPECT_FALSE(IsHttpUrl("http://"));
  EXPECT_FALSE(IsHttpUrl("http:/h"));
  EXPECT_FALSE(IsHttpUrl("file:///etc/passwd"));
  EXPECT_FALSE(IsHttpUrl(" http://h"));
  // Line breaks are refused because they would end the request line and let the rest of the
  // address pass as a header.
  EXPECT_FALSE(IsHttpUrl("http://h/a\r\nHost: x"));
  EXPECT_FALSE(IsHttpUrl("httpx://h"));

  EXPECT_EQ(EscapeUrlSegment("Deep Blue"), "Deep%20Blue");
  // The percent sign is escaped too, so a segment must be escaped exactly once: a second pass
  // would turn "%23" into "%2523".
  EXPECT_EQ(EscapeUrlSegment("a#b%c?d&e+f"), "a%23b%25c%3Fd%26e%2Bf");
  EXPECT_EQ(EscapeUrlSegment("Az09-._~"), "Az09-._~");
  // Escaping works on bytes, so one two-byte UTF-8 character becomes two escapes.
  EXPECT_EQ(EscapeUrlSegment("\xC3\xA9"), "%C3%A9");
}
