#include "app/image_pane_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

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
    scaled_ = QImage();
    UpdateOpaque();
    update();
}

Bitmap ImagePaneWidget::TakePicture()
{
    image_ = QImage();
    scaled_ = QImage();
    Bitmap picture = std::move(bitmap_);
    bitmap_ = Bitmap {};
    UpdateOpaque();
    update();
    return picture;
}

void ImagePaneWidget::SetScale(double factor, QSize designed)
{
    if (factor != scale_ || designed != designed_) {
        scale_ = factor;
        designed_ = designed;
        scaled_ = QImage();
        UpdateOpaque();
        update();
    }
}

void ImagePaneWidget::resizeEvent(QResizeEvent* event)
{
    scaled_ = QImage();
    UpdateOpaque();
    QWidget::resizeEvent(event);
}

void ImagePaneWidget::UpdateOpaque()
{
    // A picture that covers the whole pane hides what lies beneath, which
    // then needs no painting.
    const QSize designed = scale_ == 1 ? size() : designed_;
    setAttribute(Qt::WA_OpaquePaintEvent,
        !image_.isNull() && image_.width() >= designed.width() && image_.height() >= designed.height());
}

const QImage& ImagePaneWidget::Scaled(double device_pixel_ratio)
{
    if (!scaled_.isNull() && scaled_.devicePixelRatio() == device_pixel_ratio) {
        return scaled_;
    }
    // The part of the picture the pane shows at its designed size.
    const QSize designed = scale_ == 1 ? size() : designed_;
    const QRect part = image_.rect().intersected(QRect(QPoint(0, 0), designed));
    if (part.isEmpty()) {
        scaled_ = QImage();
        return scaled_;
    }
    const double factor = scale_ * device_pixel_ratio;
    // A picture that fills the pane fills it to the last device pixel.
    const QSize target = part.size() == designed ? size() * device_pixel_ratio
                                                 : QSize(static_cast<int>(std::lround(part.width() * factor)),
                                                     static_cast<int>(std::lround(part.height() * factor)));
    const QImage source = image_.copy(part).convertToFormat(QImage::Format_RGB32);
    if (target.width() < part.width() || target.height() < part.height()) {
        // Made smaller: QImage::scaled averages the pixels that fall together.
        scaled_ = source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        // Enlarged: the painter's bilinear filter on 32-bit pixels is several
        // times faster than QImage::scaled, and as smooth.
        scaled_ = QImage(target, QImage::Format_RGB32);
        QPainter painter(&scaled_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), target), source);
    }
    scaled_.setDevicePixelRatio(device_pixel_ratio);
    return scaled_;
}

void ImagePaneWidget::paintEvent(QPaintEvent* event)
{
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    const double ratio = devicePixelRatioF();
    if (scale_ == 1 && ratio == 1) {
        painter.drawImage(0, 0, image_);
        return;
    }
    const QImage& shown = Scaled(ratio);
    if (!shown.isNull()) {
        painter.drawImage(0, 0, shown);
    }
}

} // namespace pavo
