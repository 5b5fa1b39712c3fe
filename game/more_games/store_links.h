#pragma once
// The store links of the more-games registry. Schemes, paths and query keys are fixed; the web
// host is a deployment setting. Every query value is escaped, which leaves a valid package
// name or numeric id as it is and keeps other text from reshaping the link.
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace Velmora::StoreLinks {

/// Form escaping of UTF-8 bytes: a space becomes "+"; control and non-ASCII bytes and
/// !"#$%&'+,/:;<=>?@[\]^`{|} become "%" and two lower-case hex digits; the rest is kept.
std::string EscapeQueryValue(std::string_view text);

/// A game's page in the store app: market://details?id=PACKAGE.
std::string AppPage(std::string_view packageName);
/// A game's store web page: https://HOST/store/apps/details?id=PACKAGE.
std::string WebPage(std::string_view webHost, std::string_view packageName);
/// The developer's page by account name: https://HOST/store/apps/developer?id=NAME.
std::string DeveloperPage(std::string_view webHost, std::string_view accountName);
/// The developer's page by numeric id: https://HOST/store/apps/dev?id=ID.
std::string DeveloperGamesPage(std::string_view webHost, std::string_view developerId);

/// Whether `host` is a host name, with an optional port: dot-separated labels of letters,
/// digits and inner hyphens (at most 63 characters each, 253 in all), then ":1" to ":65535".
/// A failure saying why otherwise; nothing else (a path, user info, a space) can reach a link.
platform::Result<> IsValidWebHost(std::string_view host);

/// Whether `url` may be handed to the device: the store app's scheme, or https with a valid
/// host (see IsValidWebHost) followed by the path.
bool IsOpenable(std::string_view url);

}  // namespace Velmora::StoreLinks
