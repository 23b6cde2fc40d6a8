#pragma once

#include "app/text_label_widget.h"

#include <QWidget>
#include <vector>

namespace pavo {

// The translucent band behind the text lines (the band look): across the
// page, from just above the first line that shows text to just below the
// last, in the opposite of the text's brightness at kBandOpacity. It lies
// over the page `page` (an image pane, whose place it follows) and under the
// lines; hidden, it draws nothing.
class TextBandWidget final : public QWidget {
    Q_OBJECT
public:
    TextBandWidget(QWidget* parent, QWidget* page, std::vector<TextLabelWidget*> lines);

    // The band in the widget, empty when no line shows text.
    QRect Band() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* page_;
    std::vector<TextLabelWidget*> lines_;
};

} // namespace pavo
