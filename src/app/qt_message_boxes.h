#pragma once

#include "core/window_controls.h"

#include <QString>

namespace pavo {

// Modal message boxes, each with a single OK button, centred on the screen.
class QtMessageBoxes final : public MessageBoxes {
public:
    explicit QtMessageBoxes(QString application_title);

protected:
    void Show(Kind kind, const std::string& text, const std::string& detail) override;

private:
    QString application_title_;
};

} // namespace pavo
