#include "app/image_pane_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <utility>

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
        indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (indexed) {
        image_.setColorTable(QList<QRgb>(bitmap_.palette.begin(), bitmap_.palette.end()));
    }
    DropScaled();
    UpdateOpaque();
    update();
}

Bitmap ImagePaneWidget::TakePicture()
{
    image_ = QImage();
    DropScaled();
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
        DropScaled();
        UpdateOpaque();
        update();
    }
}

void ImagePaneWidget::resizeEvent(QResizeEvent* event)
{
    DropScaled();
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

void ImagePaneWidget::DropScaled()
{
    scaled_ = QImage();
    scaled_for_.reset();
}

QImage ImagePaneWidget::ScaledPicture(const QImage& picture, const ScaleRequest& request)
{
    // The part of the picture the pane shows at its designed size.
    const QRect part = picture.rect().intersected(QRect(QPoint(0, 0), request.designed));
    if (part.isEmpty()) {
        return {};
    }
    const double factor = request.scale * request.device_pixel_ratio;
    // A picture that fills the pane fills it to the last device pixel.
    const QSize target = part.size() == request.designed
        ? request.pane * request.device_pixel_ratio
        : QSize(static_cast<int>(std::lround(part.width() * factor)),
            static_cast<int>(std::lround(part.height() * factor)));
    QImage scaled = picture.copy(part)
                        .convertToFormat(QImage::Format_RGB32)
                        .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(request.device_pixel_ratio);
    return scaled;
}

const QImage& ImagePaneWidget::Scaled(double device_pixel_ratio)
{
    const ScaleRequest request { scale_ == 1 ? size() : designed_, size(), scale_, device_pixel_ratio };
    if (scaled_for_ != request) {
        scaled_ = ScaledPicture(image_, request);
        scaled_for_ = request;
        ++scalings_;
    }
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
