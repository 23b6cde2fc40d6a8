#include "app/page_fit.h"

#include <algorithm>
#include <cmath>

namespace pavo {
namespace {

int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

PageFit::PageFit(QRect page, std::vector<ImagePaneWidget*> panes, std::vector<TextLabelWidget*> lines)
    : page_(page)
    , panes_(std::move(panes))
    , lines_(std::move(lines))
    , origin_(page.topLeft())
{
}

void PageFit::KeepDesignedPlaces()
{
    if (!fitted_) {
        pane_places_.clear();
        line_places_.clear();
        for (ImagePaneWidget* pane : panes_) {
            pane_places_.push_back(pane->geometry());
        }
        for (TextLabelWidget* line : lines_) {
            line_places_.push_back(line->TextPos());
        }
        fitted_ = true;
    }
}

void PageFit::Fit(QSize area)
{
    KeepDesignedPlaces();
    factor_ = std::min(static_cast<double>(area.width()) / page_.width(),
        static_cast<double>(area.height()) / page_.height());
    origin_ = QPointF(
        (area.width() - page_.width() * factor_) / 2, (area.height() - page_.height() * factor_) / 2);
    Apply();
}

void PageFit::Zoom(double factor)
{
    if (factor == 1) {
        Undo();
        return;
    }
    KeepDesignedPlaces();
    factor_ = factor;
    origin_ = QPointF(page_.topLeft()) * factor;
    Apply();
}

void PageFit::Apply()
{
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        panes_[i]->SetScale(factor_, pane_places_[i].size());
        panes_[i]->setGeometry(Place(pane_places_[i]));
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        lines_[i]->SetScale(factor_);
        lines_[i]->MoveText(Place(QRect(line_places_[i], QSize(1, 1))).topLeft());
    }
}

void PageFit::Undo()
{
    if (!fitted_) {
        return;
    }
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        panes_[i]->SetScale(1, pane_places_[i].size());
        panes_[i]->setGeometry(pane_places_[i]);
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        lines_[i]->SetScale(1);
        lines_[i]->MoveText(line_places_[i]);
    }
    fitted_ = false;
    factor_ = 1;
    origin_ = page_.topLeft();
}

QRect PageFit::Place(QRect designed) const
{
    const double left = origin_.x() + (designed.left() - page_.left()) * factor_;
    const double top = origin_.y() + (designed.top() - page_.top()) * factor_;
    const double right = left + designed.width() * factor_;
    const double bottom = top + designed.height() * factor_;
    // This QRect constructor takes an inclusive bottom-right corner, hence the - 1.
    return QRect(QPoint(Round(left), Round(top)), QPoint(Round(right) - 1, Round(bottom) - 1));
}

} // namespace pavo
