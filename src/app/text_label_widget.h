#pragma once

#include "core/window_controls.h"

#include <QColor>
#include <QFontMetrics>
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

    // The size a line of `text` takes at factor 1 with the font of `metrics`.
    static QSize DesignedSize(const QFontMetrics& metrics, const QString& text);

    const QString& text() const { return text_; }
    QColor fontColor() const { return colour_; }
    double scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FitToText();

    QString text_;
    QString shown_; // the part of the text that can be seen
    QSize designed_; // the size at factor 1
    double scale_ = 1;
    QColor colour_ = Qt::white;
};

} // namespace pavo
