#pragma once

#include <Platform/UI/UICollectionView.h>

#include <QImage>

#include <optional>

namespace zEREZed {

/// A cell of the quote screen's background strip. The content view's layer border is drawn
/// over the picture, as a layer's border covers its sublayers; for the camera cell it is drawn
/// with a pattern image instead of its colour (the layer has plain colours only).
/// Setting the pattern (also to none) redraws it.
class QuoteThumbnailCell final : public Platform::UICollectionViewCell {
public:
    QuoteThumbnailCell();
    const std::optional<QImage>& borderPattern() const { return m_pattern; }
    /// None: the layer's border colour.
    void setBorderPattern(std::optional<QImage> pattern);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Border;
    std::optional<QImage> m_pattern;
    Border* m_border;
};

} // namespace zEREZed
