/*
 * Prints the place and the message to standard error, flushes it and aborts, so control doesn't
 * return.
 */
#include <Platform/FatalError.h>

#include <cstdio>
#include <cstdlib>

namespace Platform {

void fatalError(const QString& message, const QString& file, int line) {
    std::fprintf(stderr, "%s:%d: Fatal error: %s\n", file.toUtf8().constData(), line,
                 message.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace Platform
