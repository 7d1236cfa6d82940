/*
 * Binds the start window's navigation and action accessors to bundle resources, all prefixed
 * startup-. The two nested namespaces let both hold a member named support without a clash.
 */
#include "MUVIcon/Startup.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Startup {

namespace Navigation {

    // Each navigation image has an Active twin that loads the same name with -active appended.
    MUVICON_BUNDLE_IMAGE(quickActions, "startup-actions")
    MUVICON_BUNDLE_IMAGE(quickActionsActive, "startup-actions-active")
    MUVICON_BUNDLE_IMAGE(recentProjects, "startup-recent")
    MUVICON_BUNDLE_IMAGE(recentProjectsActive, "startup-recent-active")
    MUVICON_BUNDLE_IMAGE(support, "startup-support")
    MUVICON_BUNDLE_IMAGE(supportActive, "startup-support-active")
    MUVICON_BUNDLE_IMAGE(welcome, "startup-welcome")
    MUVICON_BUNDLE_IMAGE(welcomeActive, "startup-welcome-active")

} // namespace Navigation

namespace Action {

    // Actions have no twins. Several members load differently named resources: home loads
    // startup-website, demo loads startup-demo-packs, soundpacks loads startup-sounds, and support
    // loads startup-supportAction, distinct from Navigation's startup-support.
    MUVICON_BUNDLE_IMAGE(account, "startup-account")
    MUVICON_BUNDLE_IMAGE(community, "startup-community")
    MUVICON_BUNDLE_IMAGE(demo, "startup-demo-packs")
    MUVICON_BUNDLE_IMAGE(exportProject, "startup-export-project")
    MUVICON_BUNDLE_IMAGE(extensions, "startup-extensions")
    MUVICON_BUNDLE_IMAGE(faq, "startup-faq")
    MUVICON_BUNDLE_IMAGE(home, "startup-website")
    MUVICON_BUNDLE_IMAGE(importAudio, "startup-import")
    MUVICON_BUNDLE_IMAGE(importVideo, "startup-import-video")
    MUVICON_BUNDLE_IMAGE(manual, "startup-manual")
    MUVICON_BUNDLE_IMAGE(newProject, "startup-new-project")
    MUVICON_BUNDLE_IMAGE(openProject, "startup-open-project")
    MUVICON_BUNDLE_IMAGE(playlists, "startup-playlists")
    MUVICON_BUNDLE_IMAGE(sfx, "startup-sfx")
    MUVICON_BUNDLE_IMAGE(soundgen, "startup-soundgen")
    MUVICON_BUNDLE_IMAGE(soundpacks, "startup-sounds")
    MUVICON_BUNDLE_IMAGE(support, "startup-supportAction")
    MUVICON_BUNDLE_IMAGE(triggerPad, "startup-trigger-pads")
    MUVICON_BUNDLE_IMAGE(triggers, "startup-trigger-sets")
    MUVICON_BUNDLE_IMAGE(tutorials, "startup-tutorials")
    MUVICON_BUNDLE_IMAGE(workflows, "startup-workflows")

} // namespace Action

} // namespace MUVIcon::Startup
