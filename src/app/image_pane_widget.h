#pragma once

#include "core/window_controls.h"
#include "picture/image_pane.h"

#include <QImage>
#include <QWidget>
#include <optional>

namespace pavo {

// An image pane: draws its picture at the picture's own size from its top-left
// corner, clipped to the pane, never stretched. Where the picture does not
// reach, what lies beneath shows. A hidden pane keeps its picture.
//
// Scaled (full screen) the pane shows the part of the picture its designed
// size shows, smoothly scaled; at a device pixel ratio above 1 the picture is
// smoothly scaled to device pixels. The scaled picture is made when the pane
// is painted, once per picture and size.
class ImagePaneWidget final : public QWidget, public ImagePane {
    Q_OBJECT
public:
    explicit ImagePaneWidget(QWidget* parent);

    void SetVisible(bool visible) override { setVisible(visible); }
    // Whether the story shows the pane (whether or not the window is on screen).
    bool Shown() const { return !isHidden(); }
    void SendToBack() override { lower(); }
    void SetPicture(Bitmap picture) override;
    Bitmap TakePicture() override;

    // Shows the pane at `factor` times `designed`, its size in the window;
    // whoever calls this gives the pane that scaled size. Factor 1: as designed.
    void SetScale(double factor, QSize designed);

    const QImage& picture() const { return image_; }
    // How many scaled pictures the pane has made (for tests).
    int scalings() const { return scalings_; }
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
    static QImage ScaledPicture(const QImage& picture, const ScaleRequest& request);
    const QImage& Scaled(double device_pixel_ratio);
    void DropScaled();
    void UpdateOpaque();

    Bitmap bitmap_; // owns the pixels that image_ shows
    QImage image_;
    double scale_ = 1;
    QSize designed_;
    int scalings_ = 0;
    QImage scaled_; // image_ as scaled_for_ asks
    std::optional<ScaleRequest> scaled_for_; // nothing: scaled_ is to be made
};

} // namespace pavo
