#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace Platform::Web::detail {

/// A mark a snapshot has the page paint in the view's top left corner, once the page has
/// laid out (its fonts ready, the pictures in view decoded, two animation frames later): four
/// cells, two black and two white, in an order of its own. A grab that shows the mark shows a frame drawn after the
/// snapshot was asked for; one that no longer shows it, a frame drawn after the mark went.
/// The view's own grabs can lag the frames the page reports drawn, more so on a busy
/// machine, so nothing else proves a grab new.
class SnapshotMarker {
public:
    /// The marker of a view's `serial`th snapshot; consecutive serials differ.
    explicit SnapshotMarker(quint64 serial);

    /// The view's area the mark covers (view coordinates).
    static QRect area();
    /// The script (application world) that paints the mark once the page has laid out, for
    /// a page shown at `zoom`; a later marker's script takes the place of an earlier one.
    QString showScript(double zoom) const;
    /// The script that takes the mark away.
    static QString hideScript();
    /// Whether `corner`, a grab of `area()`, shows this mark.
    bool isShownIn(const QImage& corner) const;

private:
    int m_cells; // a bit per cell, from the left: set is black
    quint64 m_serial;
};

} // namespace Platform::Web::detail
