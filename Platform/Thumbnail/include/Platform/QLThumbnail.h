#pragma once

#include <Platform/NSError.h>

#include <QSizeF>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Platform {

/// One thumbnail request: the file to draw and the largest size of the drawing, in points.
struct QLFileThumbnailRequest {
    QUrl fileURL;
    QSizeF maximumSize;
    QSizeF minimumSize;
    double scale = 1.0;
};

/// A reply: the size of the context the service makes, and the block that draws into it.
///
/// The block draws into the current context (Platform/GraphicsContext.h) and answers whether
/// it drew. The reply owns the block (and whatever it captured) until the reply is released.
class QLThumbnailReply {
public:
    using DrawingBlock = std::function<bool()>;

    static std::shared_ptr<QLThumbnailReply> replyWithContextSize(
        QSizeF contextSize, DrawingBlock currentContextDrawingBlock);

    QSizeF contextSize() const { return m_contextSize; }
    /// Runs the drawing block; the caller has made a context current.
    bool draw() const { return m_block ? m_block() : false; }

private:
    QLThumbnailReply(QSizeF size, DrawingBlock block)
        : m_contextSize(size), m_block(std::move(block)) {}

    QSizeF m_contextSize;
    DrawingBlock m_block;
};

/// The base class of a thumbnail extension's principal class.
class QLThumbnailProvider {
public:
    using CompletionHandler = std::function<void(std::shared_ptr<QLThumbnailReply> reply,
                                                 std::optional<NSError> error)>;

    virtual ~QLThumbnailProvider() = default;

    /// Answers one request through `completionHandler`, exactly once, from any thread.
    /// Called on the main thread; must return without waiting for the work. The host
    /// follows the tasks started here (and the tasks they start) to their end before it
    /// goes on: work left running after the answer is waited for, never cut short.
    virtual void provideThumbnailForFileRequest(const QLFileThumbnailRequest& request,
                                                CompletionHandler completionHandler) = 0;
};

} // namespace Platform
