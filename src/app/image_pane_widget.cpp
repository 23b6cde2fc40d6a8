#include "app/image_pane_widget.h"

#include "app/scroll_canvas.h"
#include "picture/smooth_enlarge.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <utility>

namespace pavo {

namespace {

// From setting a picture into a hidden pane to scaling it: the turn that
// preloads the next page draws the page it shows first.
constexpr std::chrono::milliseconds kScaleHiddenAfter(15);

} // namespace

ImagePaneWidget::ImagePaneWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    scale_later_.setSingleShot(true);
    scale_later_.setInterval(kScaleHiddenAfter);
    connect(&scale_later_, &QTimer::timeout, this, [this] {
        if (scaled_.isNull() && !background_) {
            ScaleInBackground();
        }
    });
}

void ImagePaneWidget::SetVisible(bool visible)
{
    if (visible == shown_) {
        return;
    }
    shown_ = visible;
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown_);
    UpdateOpaque();
    update();
    QEvent changed(ScrollCanvas::kControlShownChanged);
    QCoreApplication::sendEvent(this, &changed);
}

void ImagePaneWidget::UpdateIfShown()
{
    // A hidden pane that changes needs no repaint: it draws nothing.
    if (shown_) {
        update();
    }
}

void ImagePaneWidget::SetPicture(Bitmap picture)
{
    DropBackgroundScaling();
    bitmap_ = std::move(picture);
    const bool indexed = bitmap_.format == Bitmap::Format::Indexed8;
    // The image wraps the bitmap's pixels; bitmap_ outlives it.
    image_ = QImage(bitmap_.pixels.data(), bitmap_.width, bitmap_.height, bitmap_.stride,
        indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (indexed) {
        image_.setColorTable(QList<QRgb>(bitmap_.palette.begin(), bitmap_.palette.end()));
    }
    RetireScaled();
    if (shown_) {
        ScaleInBackground();
    } else {
        scale_later_.start();
    }
    UpdateOpaque();
    UpdateIfShown();
}

Bitmap ImagePaneWidget::TakePicture()
{
    DropBackgroundScaling();
    scale_later_.stop();
    image_ = QImage();
    RetireScaled();
    Bitmap picture = std::move(bitmap_);
    bitmap_ = Bitmap {};
    UpdateOpaque();
    UpdateIfShown();
    return picture;
}

void ImagePaneWidget::SetScale(double factor, QSize designed)
{
    if (factor != scale_ || designed != designed_) {
        scale_ = factor;
        designed_ = designed;
        // The new size follows (the caller gives it), and its resize starts
        // the scaling: starting here too would scale twice.
        RetireScaled();
        if (factor == 1) {
            spare_scaled_ = QImage(); // back in the window: nothing more to scale
        }
        UpdateOpaque();
        UpdateIfShown();
    }
}

void ImagePaneWidget::resizeEvent(QResizeEvent* event)
{
    RetireScaled();
    ScaleInBackground();
    UpdateOpaque();
    QWidget::resizeEvent(event);
}

void ImagePaneWidget::UpdateOpaque()
{
    // A picture that covers the whole pane hides what lies beneath, which
    // then needs no painting.
    const QSize designed = scale_ == 1 ? size() : designed_;
    setAttribute(Qt::WA_OpaquePaintEvent,
        shown_ && !image_.isNull() && image_.width() >= designed.width()
            && image_.height() >= designed.height());
}

void ImagePaneWidget::RetireScaled()
{
    if (!scaled_.isNull()) {
        spare_scaled_ = std::exchange(scaled_, QImage());
    }
}

QImage ImagePaneWidget::ScaledPicture(const QImage& picture, const ScaleRequest& request, QImage memory)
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
    QImage scaled;
    if (target.width() < part.width() || target.height() < part.height()) {
        // Made smaller: QImage::scaled averages the pixels that fall together.
        scaled = picture.copy(part)
                     .convertToFormat(QImage::Format_RGB32)
                     .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        // Enlarged straight from the decoded pixels (Qt's RGB32 is Xrgb32),
        // several times cheaper than the painter's bilinear filter, and as
        // smooth.
        const QImage source = picture.convertToFormat(QImage::Format_RGB32);
        // The memory of a picture scaled before, when it fits: fresh memory
        // of this size costs a page fault every 4 KiB.
        const bool fits
            = memory.size() == target && memory.format() == QImage::Format_RGB32 && memory.isDetached();
        scaled = fits ? std::move(memory) : QImage(target, QImage::Format_RGB32);
        if (scaled.isNull()) {
            return {}; // no memory for it: nothing shown rather than a crash
        }
        EnlargeSmoothly(
            { source.constBits(), part.width(), part.height(), static_cast<int>(source.bytesPerLine()) },
            { scaled.bits(), target.width(), target.height(), static_cast<int>(scaled.bytesPerLine()) });
    }
    scaled.setDevicePixelRatio(request.device_pixel_ratio);
    return scaled;
}

ImagePaneWidget::ScaleRequest ImagePaneWidget::Request(double device_pixel_ratio) const
{
    return { scale_ == 1 ? size() : designed_, size(), scale_, device_pixel_ratio };
}

void ImagePaneWidget::ScaleInBackground()
{
    DropBackgroundScaling();
    const double ratio = devicePixelRatioF();
    if (image_.isNull() || (scale_ == 1 && ratio == 1)) {
        return;
    }
    // The picture's pixels stay put until DropBackgroundScaling() has waited
    // for the worker: only SetPicture and TakePicture change them.
    const ScaleRequest request = Request(ratio);
    background_.emplace(ReadAheadWorker(), this,
        [picture = image_, request, memory = std::exchange(spare_scaled_, QImage())]() mutable {
            return ScaledPicture(picture, request, std::move(memory));
        });
    background_request_ = request;
    ++scalings_;
}

void ImagePaneWidget::DropBackgroundScaling()
{
    background_.reset();
}

const QImage& ImagePaneWidget::Scaled(double device_pixel_ratio)
{
    if (!scaled_.isNull() && scaled_.devicePixelRatio() == device_pixel_ratio) {
        return scaled_;
    }
    const ScaleRequest request = Request(device_pixel_ratio);
    if (background_ && background_request_ == request) {
        scaled_ = background_->Take();
        background_.reset();
        return scaled_;
    }
    DropBackgroundScaling();
    scaled_ = ScaledPicture(image_, request, std::exchange(spare_scaled_, QImage()));
    ++scalings_;
    return scaled_;
}

void ImagePaneWidget::paintEvent(QPaintEvent* event)
{
    if (!shown_ || image_.isNull()) {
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
