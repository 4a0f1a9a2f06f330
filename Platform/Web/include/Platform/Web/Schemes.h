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

/// Starts the web engine's process-wide context now, on the GUI thread, once the application
/// object is made; later calls do nothing. The engine writes to the process's environment as
/// it starts, and the C library's environment has no lock: another thread reading it at that
/// moment (an image decoder checking its CPU features on its first picture does) can crash.
/// So a host that renders web pages starts the engine before it starts work on other
/// threads, rather than with its first page; the test main starts it for the test programs
/// that link `Platform::TestWebSchemes`.
void startEngine();

} // namespace Platform::Web
