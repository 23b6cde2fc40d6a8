#include "app/image_pane_widget.h"

#include <QPaintEvent>
#include <QPainter>

namespace pavo {

ImagePaneWidget::ImagePaneWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void ImagePaneWidget::SetPicture(Bitmap picture)
{
    bitmap_ = std::move(picture);
    const bool indexed = bitmap_.format == Bitmap::Format::Indexed8;
    // The image wraps the bitmap's pixels; bitmap_ outlives it.
    image_ = QImage(bitmap_.pixels.data(), bitmap_.width, bitmap_.height, bitmap_.stride,
        indexed ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    if (indexed) {
        image_.setColorTable(QList<QRgb>(bitmap_.palette.begin(), bitmap_.palette.end()));
    }
    update();
}

Bitmap ImagePaneWidget::TakePicture()
{
    image_ = QImage();
    Bitmap picture = std::move(bitmap_);
    bitmap_ = Bitmap {};
    update();
    return picture;
}

void ImagePaneWidget::paintEvent(QPaintEvent* event)
{
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, image_);
}

} // namespace pavo
