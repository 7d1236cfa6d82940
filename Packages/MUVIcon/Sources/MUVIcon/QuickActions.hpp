/*
 * Declares the quick-action accessors in plain and Active pairs, with projectSmallActive as the
 * single unpaired member.
 */
#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Quick-action buttons of the start window (large).
namespace MUVIcon::QuickActions {

const ImagePtr& film();
const ImagePtr& filmActive();
const ImagePtr& manual();
const ImagePtr& manualActive();
const ImagePtr& project();
const ImagePtr& projectActive();
const ImagePtr& projectSmallActive();
const ImagePtr& slack();
const ImagePtr& slackActive();
const ImagePtr& support();
const ImagePtr& supportActive();
const ImagePtr& userChecked();
const ImagePtr& userCheckedActive();

} // namespace MUVIcon::QuickActions
