#pragma once

#include "core/window_controls.h"

#include <QAction>

namespace pavo {

// A menu command that can be greyed: wraps a QAction (or a menu's action).
class ActionMenuItem final : public MenuItem {
public:
    explicit ActionMenuItem(QAction* action)
        : action_(action)
    {
    }
    void SetEnabled(bool enabled) override { action_->setEnabled(enabled); }
    bool Enabled() const override { return action_->isEnabled(); }

private:
    QAction* action_;
};

} // namespace pavo
