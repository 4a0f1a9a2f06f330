/*
 * Builds each reply with plain new, since std::make_shared cannot reach the private constructor.
 */
#include <Platform/QLThumbnail.h>

namespace Platform {

std::shared_ptr<QLThumbnailReply> QLThumbnailReply::replyWithContextSize(
    QSizeF contextSize, DrawingBlock currentContextDrawingBlock) {
    return std::shared_ptr<QLThumbnailReply>(
        new QLThumbnailReply(contextSize, std::move(currentContextDrawingBlock)));
}

} // namespace Platform
