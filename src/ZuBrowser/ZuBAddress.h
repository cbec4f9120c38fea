#pragma once

#include "zubrowser_global.h"

#include <QString>
#include <QUrl>

// The address the browser opens for a text the user typed or the configuration gave:
// - an empty text gives an empty address;
// - "http://" goes in front when the text has at most 4 characters or does not begin with
//   "http" (in any letter case), so a text that begins with a secure scheme keeps it;
// - "www." goes in front as well when the text then holds exactly one ".";
// - the result is parsed tolerantly.
// A name with one dot gets both prefixes, a name with more dots only the scheme; a text that
// begins with the letters "http" is parsed as it is (so "httpx.example" stays without scheme).
ZUBROWSER_EXPORT QUrl normalizeAddress(const QString &text);

// The site part of url as text, which normalizeAddress turns into an address of the same server:
// its host, fully decoded (an IPv6 address in brackets), and ":port" when url names a port other
// than its scheme's own (80 for http, 443 for https). Empty when url has no host.
ZUBROWSER_EXPORT QString hostAndPort(const QUrl &url);
