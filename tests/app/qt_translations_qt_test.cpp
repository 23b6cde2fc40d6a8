/*
 * Checks that InstallQtTranslations makes QCoreApplication::translate answer in the language of
 * the locale it is given, that it returns null for a language Qt has no texts in, and that the
 * effect lasts only as long as the returned translator.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace pavo {
namespace {

// Qt's own texts: the folder dialog's buttons come from QPlatformTheme, its
// labels from QFileDialog.
QString CancelButton()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

TEST(QtTranslations, AJapaneseLocaleGivesQtsOwnTextsInJapanese)
{
    const std::unique_ptr<QTranslator> translator
        = InstallQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan));
    ASSERT_NE(translator, nullptr) << "qtbase_ja.qm is not installed (qt6-translations-l10n)";
    EXPECT_EQ(CancelButton(), QStringLiteral("キャンセル"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Directory:"), QStringLiteral("Directory:"));
}

TEST(QtTranslations, ALanguageQtHasNoTranslationForKeepsQtsEnglish)
{
    const std::unique_ptr<QTranslator> translator = InstallQtTranslations(QLocale(QLocale::Zulu));
    EXPECT_EQ(translator, nullptr);
    EXPECT_EQ(CancelButton(), QStringLiteral("Cancel"));
}

TEST(QtTranslations, TheTranslationsLeaveWithTheTranslator)
{
    // Resetting the returned pointer destroys the translator, and Qt takes a destroyed QTranslator
    // out of the application, so the lookup falls back to English.
    InstallQtTranslations(QLocale(QLocale::German, QLocale::Germany)).reset();
    EXPECT_EQ(CancelButton(), QStringLiteral("Cancel"));
}

} // namespace
} // namespace pavo
