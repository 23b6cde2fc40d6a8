#pragma once

#include "core/background_task.h"
#include "core/window_controls.h"
#include "picture/image_pane.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace pavo {

// An image pane: draws its picture at the picture's own size from its top-left
// corner, clipped to the pane, never stretched. Where the picture does not
// reach, what lies beneath shows. A hidden pane keeps its picture.
//
// Hiding a pane does not hide its widget: a hidden pane draws nothing and
// lets every click through, so what lies beneath shows exactly as if it were
// hidden. Showing or hiding a widget makes Qt ask the X server where the
// pointer is, and wait for the answer, twice on every page turn.
//
// Scaled (full screen) the pane shows the part of the picture its designed
// size shows, smoothly scaled; at a device pixel ratio above 1 the picture is
// smoothly scaled to device pixels. The scaled picture is made once per
// picture and size, on the read-ahead worker: as soon as the size or the picture
// of a shown pane is set, a moment after a picture is set into a hidden pane
// (so the turn that preloads the next page draws its own page first); a page
// preloaded into a hidden pane is ready when the page turns.
class ImagePaneWidget final : public QWidget, public ImagePane {
    Q_OBJECT
public:
    explicit ImagePaneWidget(QWidget* parent);

    void SetVisible(bool visible) override;
    // Whether the story shows the pane (the widget itself stays visible).
    bool Shown() const { return shown_; }
    void SendToBack() override { lower(); }
    void SetPicture(Bitmap picture) override;
    Bitmap TakePicture() override;

    // Shows the pane at `factor` times `designed`, its size in the window;
    // whoever calls this gives the pane that scaled size. Factor 1: as designed.
    void SetScale(double factor, QSize designed);

    const QImage& picture() const { return image_; }
    // How many scaled pictures the pane has made (for tests).
    int scalings() const { return scalings_; }
    // Waits until the read-ahead worker has done what it was given (for
    // benchmarks).
    static void WaitForScaling() { ReadAheadWorker().WaitUntilIdle(); }
    double scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What a scaled picture is made for.
    struct ScaleRequest {
        QSize designed; // the pane's size in the window
        QSize pane; // its size now
        double scale = 1;
        double device_pixel_ratio = 1;
        bool operator==(const ScaleRequest&) const = default;
    };
    // `memory`: a scaled picture no longer needed, written over when it fits.
    static QImage ScaledPicture(const QImage& picture, const ScaleRequest& request, QImage memory);
    void RetireScaled();
    ScaleRequest Request(double device_pixel_ratio) const;
    void ScaleInBackground();
    void DropBackgroundScaling();
    const QImage& Scaled(double device_pixel_ratio);
    void UpdateOpaque();

    void UpdateIfShown();

    bool shown_ = true;
    Bitmap bitmap_; // owns the pixels that image_ shows
    QImage image_;
    double scale_ = 1;
    QSize designed_;
    int scalings_ = 0;
    QImage scaled_; // image_ as shown at scale_ and the device pixel ratio; null: to be made
    QImage spare_scaled_; // the memory of the scaled picture before, for the next one
    QTimer scale_later_; // scales a picture set into a hidden pane
    // scaled_ being made on the worker, for background_request_. Last, so
    // that it is waited for before the pixels it reads are freed.
    ScaleRequest background_request_;
    std::optional<BackgroundTask<QImage>> background_;
};

} // namespace pavo
