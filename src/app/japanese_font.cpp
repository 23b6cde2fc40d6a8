#include "app/japanese_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace pavo {
namespace {

const QString kDesignedFamily = QStringLiteral("ＭＳ Ｐゴシック");

// The first substitute the system has: the family Qt would take for the
// designed one. Asked for by name, it spares the font matching its search for
// a family that is never there.
QString& InstalledFamily()
{
    static QString family;
    return family;
}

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
    // The families as installed, without hasFamily()'s alias resolution
    // (a fontconfig substitution per name asked).
    const QStringList installed = QFontDatabase::families();
    InstalledFamily().clear();
    for (const QString& family : substitutes) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            InstalledFamily() = family;
            break;
        }
    }
}

QFont DesignedFont(int pixel_size)
{
    QFont font(InstalledFamily().isEmpty() ? kDesignedFamily : InstalledFamily());
    font.setPixelSize(pixel_size);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace pavo
