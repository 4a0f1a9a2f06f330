#pragma once

#include <QString>

namespace Platform::Web {

/// The URL scheme through which web views read a book's files: "kaviro-book://<host>/<path>",
/// each host a folder given to the profile (`WebProfile::addRoot`).
QString bookScheme();

/// The host of the book scheme by which a page sends a message to its view:
/// "kaviro-book://message/<scheme>/<content>" is decided by the view's policy as the URL
/// "<scheme>:///<content>" and never loads. (The engine hands a navigation of a scheme it has
/// no handler for to nobody, so page scripts cannot use such URLs themselves.)
QString messageHost();

/// Registers the URL schemes with the web engine. Call once in `main()`, before the
/// application object is made (the engine ignores later registrations); later calls do
/// nothing. Hosts that render web pages call it; the test main calls it for the test
/// programs that link `Platform::TestWebSchemes`.
void registerSchemes();

} // namespace Platform::Web
