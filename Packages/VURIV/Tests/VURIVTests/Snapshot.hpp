#pragma once

#include "Platform/Testing/Snapshot.hpp"

// The shared drawing helpers, under this module's test names.
namespace VURIVTests {

using platform::test::alphaAt;
using platform::test::keepArtefact;
using platform::test::near;
using platform::test::rgbAt;
using platform::test::snapshot;

} // namespace VURIVTests
