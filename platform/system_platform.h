// The platform a program runs on: the one implementation of the seam that
// this build holds (platform/CMakeLists.txt chooses it), so that a program's
// main needs to know nothing of the system.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace zavi {

// The system's platform. A program makes one, at its start.
std::unique_ptr<Platform> systemPlatform();

}  // namespace zavi
