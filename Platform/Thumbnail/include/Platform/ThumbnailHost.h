#pragma once

#include <Platform/QLThumbnail.h>

#include <QImage>

#include <variant>

namespace Platform {

/// Plays the thumbnail service for one provider: the host programs and tests use it.
class ThumbnailHost {
public:
    /// What one request gives: the drawn picture, or the error the provider reported (or one
    /// of the host's own, domain "ThumbnailHost").
    using Outcome = std::variant<QImage, NSError>;

    /// Host errors, domain "ThumbnailHost".
    enum class HostError {
        noReply = 1,        ///< the provider answered with neither a reply nor an error
        emptyContext = 2,   ///< the reply's context has no area, or is not finite
        contextTooLarge = 3,///< the reply's context exceeds the host's pixel limit
        drawingFailed = 4,  ///< the drawing block answered false
    };

    explicit ThumbnailHost(QLThumbnailProvider& provider) : m_provider(provider) {}

    /// Makes the request, its `scale` set to `pixelScale` (1 when not positive and finite), and waits for the completion, turning the Qt event loop meanwhile
    /// (call on the GUI thread), and then until every task the provider started for the
    /// request (and every task those started) has ended, its frame destroyed, so that
    /// nothing of the request runs or is released once this returns. Then makes a transparent ARGB context of the reply's size times
    /// `pixelScale` (to the nearest whole pixel, at least one; the drawing is stretched by under
    /// half a pixel to fill it), runs the drawing block into it and answers the picture.
    Outcome run(const QLFileThumbnailRequest& request, double pixelScale = 1.0);

    /// The most pixels a context may have (a reply of absurd size is an error, not a crash).
    static constexpr qint64 maximumContextPixels = qint64(16384) * 16384;

private:
    QLThumbnailProvider& m_provider;
};

} // namespace Platform
