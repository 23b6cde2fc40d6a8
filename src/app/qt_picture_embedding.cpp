#include "app/qt_picture_embedding.h"

#include <QBuffer>
#include <QImage>

namespace pavo {

std::string QtPictureEmbedding::DataUri(const Bitmap& shown)
{
    if (shown.width <= 0 || shown.height <= 0) {
        return {};
    }
    QImage image;
    if (shown.format == Bitmap::Format::Indexed8) {
        image = QImage(shown.pixels.data(), shown.width, shown.height, shown.stride, QImage::Format_Indexed8);
        QList<QRgb> colours(shown.palette.begin(), shown.palette.end());
        image.setColorTable(colours);
    } else {
        image = QImage(shown.pixels.data(), shown.width, shown.height, shown.stride, QImage::Format_RGB32);
    }
    for (const char* format : { "JPEG", "PNG" }) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (image.save(&buffer, format, 90)) {
            return std::string(format[0] == 'J' ? "data:image/jpeg;base64," : "data:image/png;base64,")
                + bytes.toBase64().toStdString();
        }
    }
    return {};
}

} // namespace pavo
