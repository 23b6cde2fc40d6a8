#include "app/page_accessibility.h"

#include "app/scroll_canvas.h"
#include "app/text_label_widget.h"
#include "app/tform1.h"

#include <QAccessibleWidget>

namespace pavo {
namespace {

class TextLineAccessible final : public QAccessibleWidget {
public:
    explicit TextLineAccessible(TextLabelWidget* line)
        : QAccessibleWidget(line, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            return TextLabelWidget::DrawnText(static_cast<const TextLabelWidget*>(widget())->text());
        }
        return QAccessibleWidget::text(kind);
    }
};

class PageAreaAccessible final : public QAccessibleWidget {
public:
    explicit PageAreaAccessible(ScrollCanvas* canvas)
        : QAccessibleWidget(canvas, QAccessible::Graphic)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        // Null when the canvas's top-level window is no TForm1; the texts then come from
        // QAccessibleWidget.
        const auto* form = qobject_cast<const TForm1*>(widget()->window());
        if (form != nullptr && kind == QAccessible::Name) {
            return form->PageName();
        }
        if (form != nullptr && kind == QAccessible::Description) {
            return form->PageDescription();
        }
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return static_cast<int>(Lines().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> lines = Lines();
        return index >= 0 && index < lines.size() ? QAccessible::queryAccessibleInterface(lines[index])
                                                  : nullptr;
    }
    // Searches the same filtered list as child(), so the indexes agree; a hidden line or a foreign
    // object gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr ? static_cast<int>(Lines().indexOf(child->object())) : -1;
    }

private:
    // The text lines the window shows, in their stacking order.
    QList<QWidget*> Lines() const
    {
        QList<QWidget*> lines;
        for (QObject* child : widget()->children()) {
            auto* line = qobject_cast<TextLabelWidget*>(child);
            // isHidden() tells of the line's own state: lines not hidden themselves still count
            // while the window is not on screen.
            if (line != nullptr && !line->isHidden()) {
                lines.append(line);
            }
        }
        return lines;
    }
};

QAccessibleInterface* PageAccessibleFactory(const QString& /*class_name*/, QObject* object)
{
    if (auto* line = qobject_cast<TextLabelWidget*>(object)) {
        return new TextLineAccessible(line);
    }
    if (auto* canvas = qobject_cast<ScrollCanvas*>(object)) {
        return new PageAreaAccessible(canvas);
    }
    // Null leaves other widgets to Qt's remaining factories.
    return nullptr;
}

} // namespace

void InstallPageAccessibility()
{
    // The static's initialiser runs on the first call only, so later calls install nothing.
    static const bool installed = [] {
        QAccessible::installFactory(PageAccessibleFactory);
        return true;
    }();
    (void)installed;
}

} // namespace pavo
