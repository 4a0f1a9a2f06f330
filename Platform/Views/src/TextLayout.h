#pragma once

#include <Platform/Views/Layout.h>

namespace Platform::Views::detail {

/// Text laid out for a proposal: its lines (origins at the baseline, relative to the text's
/// frame), its size and the factor its font was shrunk by.
struct TextMeasure {
    std::vector<LayoutNode::TextLine> lines;
    QSizeF size;
    double fontScale = 1.0;
    double lineHeight = 0;
    bool truncated = false;
};

Font resolvedFont(const EnvironmentValues& env);
/// Places each line across `width` by the environment's alignment: leading at the start of the
/// line's own paragraph, trailing at the layout's trailing edge, or centred.
void alignLines(std::vector<LayoutNode::TextLine>& lines, double width, const EnvironmentValues& env);
TextMeasure measureText(const QString& text, const EnvironmentValues& env, ProposedSize proposal);

} // namespace Platform::Views::detail
