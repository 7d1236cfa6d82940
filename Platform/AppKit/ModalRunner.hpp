#pragma once

#include "Platform/AppKit/Window.hpp"
#include "Platform/Log/InstalledBackend.hpp"

#include <memory>

namespace platform {

class Alert;
class SavePanel;

// Runs the modal questions of the application (alerts, open and save panels) and gives their
// answers; tests install one that answers for them. Main thread only.
class ModalRunner : public InstalledBackend<ModalRunner> {
public:
    virtual ~ModalRunner() = default;
    // Runs an alert and answers the code of the button chosen (1000 for the first, and so on).
    virtual ModalResponse runAlert(Alert& alert);
    // Runs an open or save panel; OK leaves the chosen URLs in the panel, cancel leaves none.
    virtual ModalResponse runPanel(SavePanel& panel);

    // This class itself, which shows the questions to the person at the screen.
    static std::shared_ptr<ModalRunner> makeDefault();
};

} // namespace platform
