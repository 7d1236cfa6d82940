#pragma once

#include "Platform/Testing/ShownWindowTest.hpp"

namespace VURIVTests {

using platform::test::ShownWindowTest;

} // namespace VURIVTests
