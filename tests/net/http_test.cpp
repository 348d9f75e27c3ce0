// The HTTP and HTTPS clients against real servers on loopback (our Python handler, nginx
// with a test CA, tinyproxy) and scripted peers for malformed answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "net/net_errors.h"
#include "net/net_http.h"
#include "net/net_https.h"
#include "net/support/test_servers.h"
#include "net/support/web_servers.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace velkoran::net {
namespace {

using testing::PeerConnection;
using testing::ScriptedPeer;
using testing::WebServers;

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(web().Ok()) << web().Error(); }
  static WebServers& web() { return WebServers::Get(); }
  // Fails the test unless call throws E; returns the exception's message.
  template <typename E, typename F>
  static std::string Throws(F call) {
    try {
      call();
    } catch (const E& e) {
      return e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "other exception: " << e.what();
      return {};
    }
    ADD_FAILURE() << "no exception";
    return {};
  }
};

TEST_F(HttpTest, GetReadsStatusHeadersAndBody) {
  TNetHTTP http;
  EXPECT_EQ(http.Get(web().Python("/text?n=7")), "xxxxxxx");
  EXPECT_EQ(http.ReplyNumber, 200);
  EXPECT_EQ(http.ReplyText, "OK");
  EXPECT_EQ(http.ResponseHeader.Get("content-type"), "text/plain; charset=utf-8");
  EXPECT_EQ(http.ContentLength, 7);
  EXPECT_FALSE(http.Connected);
  EXPECT_EQ(http.Get(web().Python("/close-delimited")), "until the end");
  EXPECT_EQ(http.ContentLength, -1);
  EXPECT_EQ(http.Get(web().Nginx("/hello.txt")), "hello from nginx\n");
}

TEST_F(HttpTest, RequestsCarryWhatTheUrlAndBodySay) {
  struct Case {
    const char* name;
    const char* method;
    std::string url;
    std::string body;
    std::vector<std::string> present, absent;
  };
  const std::string echo = web().Python("/echo");
  const std::string userEcho = "http://ann:s%3Acret@127.0.0.1:" + echo.substr(echo.rfind(':') + 1);
  const Case cases[] = {
      {"plain get", "GET", echo + "#frag", "", {"GET /echo HTTP/1.0\r\n", "Accept: */*", "Connection: close"}, {"frag", "Authorization"}},
      {"basic authorization", "GET", userEcho, "", {"Authorization: Basic YW5uOnM6Y3JldA=="}, {}},
      {"empty post", "POST", echo, "", {"POST /echo"}, {"Content-Type", "Content-Length"}},
      {"post with a body", "POST", echo, "a=1&b=2",
       {"Content-Type: application/x-www-form-urlencoded", "Content-Length: 7", "a=1&b=2"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNetHTTP http;
    const std::string seen = std::string(c.method) == "GET" ? http.Get(c.url) : http.Post(c.url, c.body);
    for (const std::string& p : c.present) EXPECT_NE(seen.find(p), std::string::npos) << p << " in\n" << seen;
    for (const std::string& a : c.absent) EXPECT_EQ(seen.find(a), std::string::npos) << a << " in\n" << seen;
  }
  std::string line;
  ScriptedPeer peer([&](PeerConnection& p) {
    line = p.ReceiveLine();
    p.ReceiveHeader();
    p.Send("HTTP/1.0 200 OK\r\n\r\nok");
  });
  TNetHTTP http;
  EXPECT_EQ(http.Get("127.0.0.1:" + std::to_string(peer.Port())), "ok");
  EXPECT_EQ(line, "GET / HTTP/1.0\r\n") << "a URL without a path asks for /";
}

TEST_F(HttpTest, RedirectsFollowOnlyRealRedirectsUpToALimit) {
  TNetHTTP http;
  EXPECT_EQ(http.Get(web().Python("/redirect/3")), "moved") << "not followed without AutoRedirect";
  EXPECT_EQ(http.ReplyNumber, 302);
  EXPECT_EQ(http.Location, web().Python("/redirect/2"));
  http.AutoRedirect = true;
  EXPECT_EQ(http.Get(web().Python("/redirect/3")), "arrived");
  EXPECT_EQ(http.Get(web().Python("/redirect/20")), "arrived");
  EXPECT_EQ(Throws<EProtocolError>([&] { http.Get(web().Python("/redirect/21")); }), "too many redirects");
  EXPECT_EQ(Throws<EProtocolError>([&] { http.Get(web().Python("/loop")); }), "too many redirects");
  EXPECT_EQ(http.Post(web().Python("/created"), "x=1"), "created") << "a 201 is no redirect";
  EXPECT_EQ(http.ReplyNumber, 201);
  const std::string seeOther = web().Python("/to?code=303&url=/echo");
  EXPECT_EQ(http.Post(seeOther, "data=1").substr(0, 14), "GET /echo HTTP") << "303 asks with GET";
  const std::string temporary = web().Python("/to?code=307&url=/echo");
  const std::string reposted = http.Post(temporary, "data=1");
  EXPECT_EQ(reposted.substr(0, 15), "POST /echo HTTP");
  EXPECT_NE(reposted.find("data=1"), std::string::npos);
  EXPECT_THROW(http.Get(web().Python("/to?url=ftp://127.0.0.1/x")), EProtocolError);
  EXPECT_EQ(http.Get(web().Python("/to?url=") + web().Good("/hello.txt")), "hello from nginx\n") << "https goes to TLS";
}

TEST_F(HttpTest, AuthorizationNeverFollowsARedirectToAnotherHost) {
  const std::string echo = web().Python("/echo");
  const std::string port = echo.substr(echo.rfind(':') + 1, echo.find('/', 8) - echo.rfind(':') - 1);
  TNetHTTP http;
  http.AutoRedirect = true;
  const std::string sameHost = "http://ann:pw@127.0.0.1:" + port + "/to?url=/echo";
  EXPECT_NE(http.Get(sameHost).find("Authorization: Basic"), std::string::npos);
  const std::string otherHost = "http://ann:pw@127.0.0.1:" + port + "/to?url=http://localhost:" + port + "/echo";
  EXPECT_EQ(http.Get(otherHost).find("Authorization"), std::string::npos);
}

TEST_F(HttpTest, FailuresOfTheServer) {
  TNetHTTP http;
  http.Timeout = 2;
  const EProtocolError* none = nullptr;
  (void)none;
  try {
    http.Get(web().Python("/missing"));
    FAIL();
  } catch (const EProtocolError& e) {
    EXPECT_EQ(e.ReplyCode, 404);
    EXPECT_EQ(e.Protocol, "http");
    EXPECT_EQ(e.ReplyText, "Not Found");
  }
  EXPECT_THROW(http.Get(web().Python("/status?code=500")), EProtocolError);
  EXPECT_EQ(Throws<EProtocolError>([&] { http.Get(web().Python("/short")); }), "body ends short");
  EXPECT_EQ(Throws<EProtocolError>([&] { http.Get(web().Python("/huge-header")); }), "response header too long");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Throws<ESocketTimeout>([&] { http.Get(web().Python("/silent?s=6")); }), "socket timeout");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  ScriptedPeer notHttp([](PeerConnection& p) {
    p.ReceiveHeader();
    p.Send("hello there\r\n\r\n");
  });
  EXPECT_EQ(Throws<EProtocolError>([&] { http.Get("http://127.0.0.1:" + std::to_string(notHttp.Port()) + "/"); }),
            "no HTTP status line");
}

TEST_F(HttpTest, NoLineBreakEntersARequest) {
  TNetHTTP http;
  http.RequestHeader.Set("X-Evil", "a\r\nInjected: yes");
  EXPECT_THROW(http.Get(web().Python("/echo")), EProtocolError);
  http.RequestHeader.Reset();
  EXPECT_THROW(http.SendRequest("GET /x HTTP/1.0\r\n", web().Python("/echo"), ""), EProtocolError);
  EXPECT_THROW(http.Get(web().Python("/echo%0d%0a") + "\r\nInjected: yes"), EProtocolError);
  EXPECT_FALSE(http.Connected);
}

TEST_F(HttpTest, Version11DecodesChunksAndSkipsInterimResponses) {
  TNetHTTP http;
  http.Version = "1.1";
  EXPECT_EQ(http.Get(web().Python("/chunked")), "one two three");
  EXPECT_EQ(http.Get(web().Python("/continue")), "after continue");
  EXPECT_EQ(http.ReplyNumber, 200);
}

TEST_F(HttpTest, RangesCookiesAndHead) {
  TNetHTTP http;
  http.RequestHeader.Set("Range", "bytes=100-199");
  const std::string part = http.Get(web().Python("/range"));
  EXPECT_EQ(http.ReplyNumber, 206);
  ASSERT_EQ(part.size(), 100u);
  EXPECT_EQ(static_cast<unsigned char>(part[0]), 100);
  EXPECT_EQ(http.ContentLength, 100) << "Content-Length wins over Content-Range";
  http.RequestHeader.Reset();
  http.Get(web().Python("/cookies"));
  EXPECT_EQ(http.ResponseHeader.Cookie.Values.GetText("session"), "abc");
  EXPECT_EQ(http.ResponseHeader.Cookie.Values.GetText("theme"), "dark");
  EXPECT_EQ(http.ResponseHeader.Cookie.Path, "/app");
  EXPECT_FALSE(http.ResponseHeader.Has("set-cookie"));
  http.Head(web().Python("/text?n=40"));
  EXPECT_EQ(http.ContentLength, 40);
  EXPECT_EQ(http.ReplyNumber, 200);
}

TEST_F(HttpTest, ProxyCarriesPlainAndTlsRequests) {
  const std::string proxy = "127.0.0.1:" + std::to_string(web().ProxyPort());
  TNetHTTP http;
  http.Proxy = proxy;
  EXPECT_EQ(http.Get(web().Nginx("/hello.txt")), "hello from nginx\n");
  const std::string echoed = http.Get(web().Python("/echo"));
  EXPECT_NE(echoed.find("Via:"), std::string::npos) << "the request went through the proxy:\n" << echoed;
  TNetHTTPS https;
  https.Proxy = proxy;
  EXPECT_EQ(https.Get(web().Good("/hello.txt")), "hello from nginx\n");
}

TEST_F(HttpTest, HttpsVerifiesCertificatesInFull) {
  TNetHTTPS https;
  https.Timeout = 10;
  EXPECT_EQ(https.Get(web().Good("/hello.txt")), "hello from nginx\n");
  EXPECT_EQ(https.ReplyNumber, 200);
  EXPECT_EQ(https.ContentLength, 17);
  EXPECT_THROW(https.Get(web().OtherName("/hello.txt")), ESocketError) << "certificate for another name";
  EXPECT_THROW(https.Get(web().Expired("/hello.txt")), ESocketError) << "expired certificate";
  EXPECT_EQ(https.Get(web().Python("/text?n=3")), "xxx") << "plain http through the same client";
  try {
    https.Get(web().Python("/missing"));
    FAIL();
  } catch (const EProtocolError& e) {
    EXPECT_EQ(e.ReplyCode, 404);
  }
  ::setenv("http_proxy", "http://127.0.0.1:1", 1);  // nothing listens there
  EXPECT_EQ(https.Get(web().Python("/text?n=2")), "xx") << "an empty Proxy is direct";
  ::unsetenv("http_proxy");
  https.AutoRedirect = true;
  EXPECT_EQ(https.Get(web().Python("/redirect/2")), "arrived");
  EXPECT_THROW(https.Get(web().Python("/to?url=file:///etc/passwd")), EProtocolError);
}

TEST_F(HttpTest, HttpsTimesOutOnASilentServer) {
  TNetHTTPS https;
  https.Timeout = 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(https.Get(web().Python("/silent?s=5")), ESocketTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
}

TEST_F(HttpTest, TracesNeverShowSecrets) {
  for (int secure = 0; secure < 2; ++secure) {
    SCOPED_TRACE(secure);
    std::string trace;  // outlives the client: its socket still reports while it closes
    std::unique_ptr<THttpClient> client;
    if (secure) client = std::make_unique<TNetHTTPS>();
    else client = std::make_unique<TNetHTTP>();
    client->TraceLevel = 8;
    client->OnStatus = [&](TNetEndpoint&, std::string_view t) { trace.append(t).append("\n"); };
    client->Get("http://ann:topsecret@" + web().Python("/echo").substr(7));
    EXPECT_NE(trace.find("cmd>Authorization: ****"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("topsecret"), std::string::npos);
    EXPECT_EQ(trace.find("YW5uOnRvcHNlY3JldA"), std::string::npos);
  }
}

}  // namespace
}  // namespace velkoran::net
