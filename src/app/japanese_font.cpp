#include "app/japanese_font.h"

#include <QStringList>

namespace pavo {
namespace {

const QString kDesignedFamily = QStringLiteral("ＭＳ Ｐゴシック");

} // namespace

void RegisterJapaneseFontSubstitutes()
{
    const QStringList substitutes = {
        QStringLiteral("IPAPGothic"),
        QStringLiteral("IPA Pゴシック"),
        QStringLiteral("IPAexGothic"),
        QStringLiteral("VL PGothic"),
        QStringLiteral("TakaoPGothic"),
        QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("Source Han Sans JP"),
    };
    QFont::insertSubstitutions(kDesignedFamily, substitutes);
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), substitutes);
}

QFont DesignedFont(int pixel_size)
{
    QFont font(kDesignedFamily);
    font.setPixelSize(pixel_size);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace pavo
