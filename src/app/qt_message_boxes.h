#pragma once

#include "core/window_controls.h"

#include <QString>

namespace pavo {

// Modal message boxes, each with a single OK button, centred on the screen.
class QtMessageBoxes final : public MessageBoxes {
public:
    explicit QtMessageBoxes(QString application_title);
    void InformationBox(const std::string& text) override;
    void CustomBox(const std::string& text) override;
    void ErrorBox(const std::string& text) override;

private:
    QString application_title_;
};

} // namespace pavo
