#pragma once

#include "Platform/AppKit/Window.hpp"

#include <memory>

namespace platform {

class Alert;
class SavePanel;

// Runs the modal questions of the application (alerts, open and save panels) and gives their
// answers. The default shows them to the person at the screen; tests install one that answers
// for them. Main thread only.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Runs an alert and answers the code of the button chosen (1000 for the first, and so on).
    virtual ModalResponse runAlert(Alert& alert);
    // Runs an open or save panel; OK leaves the chosen URLs in the panel, cancel leaves none.
    virtual ModalResponse runPanel(SavePanel& panel);

    // The runner in use; the default one unless another was installed.
    static ModalRunner& current();
    // Installs a runner (nullptr restores the default); answers the one it replaces.
    static std::shared_ptr<ModalRunner> install(std::shared_ptr<ModalRunner> runner);
};

} // namespace platform
