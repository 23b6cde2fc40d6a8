#pragma once

#include "core/window_controls.h"
#include "picture/image_pane.h"

#include <QImage>
#include <QWidget>

namespace pavo {

// An image pane: draws its picture at the picture's own size from its top-left
// corner, clipped to the pane, never stretched. Where the picture does not
// reach, what lies beneath shows. A hidden pane keeps its picture.
class ImagePaneWidget final : public QWidget, public ImagePane {
    Q_OBJECT
public:
    explicit ImagePaneWidget(QWidget* parent);

    void SetVisible(bool visible) override { setVisible(visible); }
    void SendToBack() override { lower(); }
    void SetPicture(Bitmap picture) override;
    Bitmap TakePicture() override;

    const QImage& picture() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bitmap bitmap_; // owns the pixels that image_ shows
    QImage image_;
};

} // namespace pavo
