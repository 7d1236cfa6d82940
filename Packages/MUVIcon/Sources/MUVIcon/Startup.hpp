#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Images of the start window.
namespace MUVIcon::Startup {

// Start window navigation (regular); an active twin adds "-active".
namespace Navigation {

    const ImagePtr& quickActions();
    const ImagePtr& quickActionsActive();
    const ImagePtr& recentProjects();
    const ImagePtr& recentProjectsActive();
    const ImagePtr& support();
    const ImagePtr& supportActive();
    const ImagePtr& welcome();
    const ImagePtr& welcomeActive();

} // namespace Navigation

// Start window actions (large).
namespace Action {

    const ImagePtr& account();
    const ImagePtr& community();
    const ImagePtr& demo();
    const ImagePtr& exportProject();
    const ImagePtr& extensions();
    const ImagePtr& faq();
    const ImagePtr& home();
    const ImagePtr& importAudio();
    const ImagePtr& importVideo();
    const ImagePtr& manual();
    const ImagePtr& newProject();
    const ImagePtr& openProject();
    const ImagePtr& playlists();
    const ImagePtr& sfx();
    const ImagePtr& soundgen();
    const ImagePtr& soundpacks();
    const ImagePtr& support();
    const ImagePtr& triggerPad();
    const ImagePtr& triggers();
    const ImagePtr& tutorials();
    const ImagePtr& workflows();

} // namespace Action

} // namespace MUVIcon::Startup
