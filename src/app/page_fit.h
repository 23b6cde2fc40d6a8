#pragma once

#include "app/image_pane_widget.h"
#include "app/text_label_widget.h"

#include <QRect>
#include <QSize>
#include <vector>

namespace pavo {

// Lays the page out for full screen: the page (the panes and the text lines
// as placed in the window) scaled to fit an area, keeping its aspect ratio,
// and centred in it; and back to the designed places at scale 1.
class PageFit {
public:
    // `page` is the page's rectangle in the window's client area.
    PageFit(QRect page, std::vector<ImagePaneWidget*> panes, std::vector<TextLabelWidget*> lines);

    // Scales the page to fit `area`. The designed places are the controls'
    // places at the first fit (or zoom) after the window's layout.
    void Fit(QSize area);
    // Scales the page `factor` times about the client area's corner, as the
    // window zoomed to `factor` times its designed size shows it.
    void Zoom(double factor);
    // Puts every control back where it was before the first fit, at scale 1.
    void Undo();

    bool fitted() const { return fitted_; }
    double factor() const { return factor_; }
    // Where the page is now.
    QRect shown_page() const { return Place(page_); }

private:
    // Keeps the designed places at the first fit.
    void KeepDesignedPlaces();
    // Puts every control at its designed place scaled by factor_ from origin_.
    void Apply();
    QRect Place(QRect designed) const;

    QRect page_;
    std::vector<ImagePaneWidget*> panes_;
    std::vector<TextLabelWidget*> lines_;
    std::vector<QRect> pane_places_;
    std::vector<QPoint> line_places_;
    bool fitted_ = false;
    double factor_ = 1;
    QPointF origin_; // where the page's top-left corner is
};

} // namespace pavo
