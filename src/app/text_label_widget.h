#pragma once

#include "core/window_controls.h"
#include "settings/view_settings.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <QWidget>

namespace pavo {

// A text line: one line, sized to its text, transparent, drawn with the '&'
// prefix rule (a single '&' underlines the next character, "&&" shows '&').
class TextLabelWidget final : public QWidget, public TextLine {
    Q_OBJECT
public:
    explicit TextLabelWidget(QWidget* parent);

    void SetText(const std::string& utf8) override;
    void SetFontColor(Rgb colour) override;
    void SetCaption(const QString& text);
    // Draws the line `factor` times its designed size (full screen), with the
    // glyphs rendered at that size. Factor 1: as designed.
    void SetScale(double factor);
    // Outlined, the glyphs get a thin outline in the opposite of the text's
    // brightness (OppositeOf), and the line a margin around its text for it;
    // the text stays where it was. Any other look draws the text as the story
    // made it.
    void SetLook(TextLook look);
    // Where the text's top-left corner is, in the parent: the line's place
    // less its margin. Place lines by their text, so a margin moves nothing.
    QPoint TextPos() const { return pos() + QPoint(margin_, margin_); }
    void MoveText(QPoint at) { move(at - QPoint(margin_, margin_)); }

    // `text` as the line draws it: '&' marks the next character (underlined),
    // "&&" is '&'.
    static QString DrawnText(const QString& text);

    // The size a line of `text` takes at factor 1 with the font of `metrics`.
    static QSize DesignedSize(const QFontMetrics& metrics, const QString& text);

    const QString& text() const { return text_; }
    QColor fontColor() const { return colour_; }
    double scale() const { return scale_; }
    TextLook look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FitToText();
    // Sets the margin the look and scale need, keeping the text in place.
    void UpdateMargin();
    void PaintOutline(QPainter& painter) const;

    QString text_;
    QString shown_; // the part of the text that can be seen
    QSize designed_; // the size at factor 1
    double scale_ = 1;
    QColor colour_ = Qt::white;
    TextLook look_ = TextLook::AsMade;
    int margin_ = 0; // around the text, for the outline
};

} // namespace pavo
