#pragma once

#include <Platform/QLThumbnail.h>

#include <QSizeF>

#include <optional>

namespace Vispero {

/// The thumbnail extension's principal class ("Vispero.ThumbnailProvider"): answers each
/// request with a drawing of the file's cover at the largest size that fits the request's
/// maximum size. It keeps nothing between requests.
class ThumbnailProvider final : public Platform::QLThumbnailProvider {
public:
    /// The run-time name the extension registers the class under.
    static QString principalClassName() { return QStringLiteral("Vispero.ThumbnailProvider"); }

    /// Starts the request in a task on the pool (bound to no actor, never cancelled) and
    /// returns at once. The task opens the file through the generator factory, prepares the
    /// generator, loads the cover decoded (at a reduced size where the generator can, never
    /// below the request's maximum size times its `scale`, the pixel scale) and calls `completionHandler` once, from a pool
    /// thread: with a reply whose block draws the cover into the whole context, or with the
    /// error bridged to the platform error object. The request's extraction folder is removed
    /// once the cover is in memory (or has failed).
    void provideThumbnailForFileRequest(const Platform::QLFileThumbnailRequest& request,
                                        CompletionHandler completionHandler) override;

    /// The reply's context size for a cover of `coverSize` points and a request of
    /// `maximumSize`: the cover scaled by the smaller of the two side ratios (the magnitudes
    /// of the maximum size's sides), not rounded; the side that sets the ratio is the maximum's
    /// own, exactly, and neither side exceeds the maximum. None when a ratio is not a finite number
    /// (a cover with an empty or non-finite side). Any thread.
    static std::optional<QSizeF> replySize(QSizeF coverSize, QSizeF maximumSize);
};

} // namespace Vispero
