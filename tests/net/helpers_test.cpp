// URL parts, resolution, percent coding, header dates and cookies.
#include <gtest/gtest.h>

#include "net/cookie.h"
#include "net/net_misc.h"
#include "net/url.h"
#include "support/zone_scope.h"

namespace velkoran::net {
namespace {

TEST(Url, PartsOfAUrl) {
  struct Case {
    const char* name;
    const char* url;
    TUrlParts want;  // Url is not compared
  };
  const Case cases[] = {
      {"mixed case: scheme and host lowered, user and password kept", "HTTP://Ann:PaSs@Www.Example.COM:8080/a/b.cgi?x=1",
       {"", "http", "Ann", "PaSs", "www.example.com", "8080", "/a/b.cgi?x=1", "/a/", "b.cgi", "?x=1"}},
      {"all host", "example.com", {"", "", "", "", "example.com", "", "/", "/", "", ""}},
      {"port that is no number", "http://h:abc/x", {"", "http", "", "", "h", "", "/x", "/", "x", ""}},
      {"authority ends at ?", "http://h?q=1", {"", "http", "", "", "h", "", "/?q=1", "/", "", "?q=1"}},
      {"fragment dropped, authority ends at #", "http://h#top", {"", "http", "", "", "h", "", "/", "/", "", ""}},
      {"percent-decoded user info, @ in the password", "http://a%20b:p@ss@h/",
       {"", "http", "a b", "p@ss", "h", "", "/", "/", "", ""}},
      {"query from the first ?", "http://h/p?a=1?b", {"", "http", "", "", "h", "", "/p?a=1?b", "/", "p", "?a=1?b"}},
      {"ftp keeps ? in the path", "ftp://h/a?b", {"", "ftp", "", "", "h", "", "/a?b", "/", "a?b", ""}},
      {"a :// in the query is no scheme", "/go?to=http://x/", {"", "", "", "", "", "", "/go?to=http://x/", "/", "go", "?to=http://x/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TUrlParts p = ParseUrl(c.url);
    EXPECT_EQ(p.Url, c.url);
    EXPECT_EQ(p.Protocol, c.want.Protocol);
    EXPECT_EQ(p.UserName, c.want.UserName);
    EXPECT_EQ(p.Password, c.want.Password);
    EXPECT_EQ(p.HostName, c.want.HostName);
    EXPECT_EQ(p.PortText, c.want.PortText);
    EXPECT_EQ(p.Path, c.want.Path);
    EXPECT_EQ(p.Directory, c.want.Directory);
    EXPECT_EQ(p.FileName, c.want.FileName);
    EXPECT_EQ(p.Query, c.want.Query);
  }
}

TEST(Url, BuildAndResolve) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;  // reference; null: build a alone
    const char* want;
  };
  const Case cases[] = {
      {"http default port omitted", "http://h:80/x", nullptr, "http://h/x"},
      {"https default port omitted", "https://h:443/x", nullptr, "https://h/x"},
      {"other port kept", "http://h:8080/x", nullptr, "http://h:8080/x"},
      {"no port for other protocols", "gopher://h:70/x", nullptr, "gopher://h/x"},
      {"user info encoded again", "http://a%3Ab:c@h/", nullptr, "http://a%3Ab:c@h/"},
      {"../ climbs", "http://h/a/b/x.html", "../c.html", "http://h/a/c.html"},
      {"./ stays", "http://h/a/b/x.html", "./c.html", "http://h/a/b/c.html"},
      {"absolute path", "http://h:81/a/b", "/z?q", "http://h:81/z?q"},
      {"absolute URL unchanged", "http://h/a", "https://o/p", "https://o/p"},
      {"network path", "https://h/a", "//o/p", "https://o/p"},
      {"query only", "http://h/a/b?old", "?new", "http://h/a/b?new"},
      {"parameters kept", "http://h/a/b", "c;v=1", "http://h/a/c;v=1"},
      {"fragment dropped", "http://h/a/b", "c#f", "http://h/a/c"},
      {"dots beyond the root", "http://h/a/", "../../../x", "http://h/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.b == nullptr ? BuildUrl(ParseUrl(c.a)) : ResolveUrl(c.a, c.b), c.want);
  }
  EXPECT_EQ(HostAndPort("http://h:81/x"), "h:81");
  EXPECT_EQ(HostAndPort("http://H/x"), "h");
  EXPECT_EQ(UrlForTrace("http://ann:secret@h/p?q"), "http://ann:****@h/p?q");
  EXPECT_EQ(UrlForTrace("http://h/p@x:y"), "http://h/p@x:y");
}

TEST(Url, PercentCodingAndProxy) {
  EXPECT_EQ(UrlEncode(" ", "", true), "+");
  EXPECT_EQ(UrlEncode(" ", "", false), "%20");
  EXPECT_EQ(UrlEncode("\xE3/a", "/"), "%E3/a");
  EXPECT_EQ(UrlDecode("a%41%%+"), "aA% ");
  EXPECT_EQ(UrlDecode("50%"), "50%") << "never reads past the end";
  EXPECT_EQ(UrlDecode("%4"), "%4");
  const TProxySetting plain = ParseProxy(" proxy ");
  EXPECT_EQ(plain.Host, "proxy");
  EXPECT_EQ(plain.Port, "");
  const TProxySetting chain = ParseProxy("p:3128+g1+g2");
  EXPECT_EQ(chain.Host, "p");
  EXPECT_EQ(chain.Port, "3128");
  EXPECT_EQ(chain.PathPrefix, "http://g1/-_-http://g2/-_-");
}

TEST(HeaderDates, ReadAsGmtAndShownInTheLocalZoneAtThatDate) {
  velkoran::testing::ZoneScope zone("Europe/Berlin");
  const DateTime winter = *kestrin::date::EncodeDate(1994, 11, 6) + *kestrin::date::EncodeTime(9, 49, 37, 0);
  const DateTime summer = *kestrin::date::EncodeDate(2024, 7, 1) + *kestrin::date::EncodeTime(14, 0, 0, 0);
  struct Case {
    const char* text;
    DateTime want;
  };
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", winter},
      {"Sun, 06-Nov-1994 08:49:37 GMT", winter},
      {"Sunday, 06-Nov-94 08:49:37 GMT", winter},
      {"Sun Nov  6 08:49:37 1994", winter},
      {"Mon, 01 Jul 2024 12:00:00 GMT", summer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto d = ParseHeaderDate(c.text);
    ASSERT_TRUE(d.has_value());
    EXPECT_NEAR(*d, c.want, 1e-6);
  }
  const auto january = ParseHeaderDate("Sun, 06 Xyz 1994 08:49:37 GMT");
  ASSERT_TRUE(january.has_value());
  EXPECT_EQ(kestrin::date::Decode(*january).month, 1);
  EXPECT_FALSE(ParseHeaderDate("").has_value());
  EXPECT_FALSE(ParseHeaderDate("soon").has_value());
  EXPECT_EQ(FormatHeaderDate(*kestrin::date::EncodeDate(1994, 11, 6) + *kestrin::date::EncodeTime(8, 49, 37, 0)),
            "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(FormatMailDate(summer), "Mon, 01 Jul 2024 14:00:00 +0200");
  EXPECT_EQ(FormatMailDate(winter), "Sun, 06 Nov 1994 09:49:37 +0100");
  EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1'700'000'000)), 1'700'000'000);
  const std::string letters = RandomLetters(42);
  EXPECT_EQ(letters.size(), 42u);
  EXPECT_EQ(letters.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
}

TEST(Cookies, AttributesAreNeverValues) {
  velkoran::testing::ZoneScope zone("Asia/Tokyo");
  struct Case {
    const char* name;
    const char* header;
    const char* keys;  // the stored names, CR LF joined
    const char* domain;
    const char* path;
    bool expires;
  };
  const Case cases[] = {
      {"plain attributes", "id=7; path=/x; secure", "id", "www.example.com", "/x", false},
      {"attribute names in any case", "a=1; Path=/p; Domain=example.com; Expires=Sun, 06 Nov 2044 08:49:37 GMT; HttpOnly; SameSite=Lax",
       "a", "example.com", "/p", true},
      {"foreign domain refused", "a=1; domain=evil.com", "a", "www.example.com", "/", false},
      {"suffix without a dot refused", "a=1; domain=ample.com", "a", "www.example.com", "/", false},
      {"leading dot allowed", "a=1; domain=.example.com", "a", "example.com", "/", false},
      {"unreadable expiry means none", "a=1; expires=someday", "a", "www.example.com", "/", false},
      {"max-age sets the expiry", "a=1; Max-Age=3600", "a", "www.example.com", "/", true},
      // Found by the cookie fuzz target: the empty value's first byte was read.
      {"empty max-age means none", "a=1; Max-Age=", "a", "www.example.com", "/", false},
      {"a lone minus is no max-age", "a=1; Max-Age=-", "a", "www.example.com", "/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCookie cookie;
    cookie.Parse("http://www.example.com/index.html", c.header);
    EXPECT_EQ(cookie.Values.KeysText(), c.keys);
    EXPECT_EQ(cookie.Domain, c.domain);
    EXPECT_EQ(cookie.Path, c.path);
    EXPECT_EQ(cookie.Expires != 0, c.expires);
  }
  TCookie two;
  two.Parse("http://h/", "a=1; path=/a");
  two.Parse("http://h/", "b=2");
  EXPECT_EQ(two.Values.GetText("a"), "1");
  EXPECT_EQ(two.Values.GetText("b"), "2");
  EXPECT_EQ(two.Path, "/a") << "several headers add up";
  TCookie copy;
  copy.Assign(two);
  EXPECT_EQ(copy.Values.Count(), 2u);
  EXPECT_EQ(copy.Path, "/a");
  TCookie expiring;
  expiring.Parse("http://h/", "a=1; Expires=Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(kestrin::date::Decode(expiring.Expires).hour, 17) << "Tokyo is nine hours ahead";
}

}  // namespace
}  // namespace velkoran::net
