#include "MUVIcon/QuickActions.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::QuickActions {

// Binds each quick-action image and its Active twin to bundle resources whose names add -active;
// projectSmallActive loads its own resource and has no plain small twin.
MUVICON_BUNDLE_IMAGE(film, "film")
MUVICON_BUNDLE_IMAGE(filmActive, "film-active")
MUVICON_BUNDLE_IMAGE(manual, "manual")
MUVICON_BUNDLE_IMAGE(manualActive, "manual-active")
MUVICON_BUNDLE_IMAGE(project, "project")
MUVICON_BUNDLE_IMAGE(projectActive, "project-active")
MUVICON_BUNDLE_IMAGE(projectSmallActive, "project-small-active")
MUVICON_BUNDLE_IMAGE(slack, "slack")
MUVICON_BUNDLE_IMAGE(slackActive, "slack-active")
MUVICON_BUNDLE_IMAGE(support, "support")
MUVICON_BUNDLE_IMAGE(supportActive, "support-active")
MUVICON_BUNDLE_IMAGE(userChecked, "user-checked")
MUVICON_BUNDLE_IMAGE(userCheckedActive, "user-checked-active")

} // namespace MUVIcon::QuickActions
