// The address of the tests' own session bus; empty when dbus-daemon could not be started.
#pragma once

#include <string>

namespace tess::testing {
extern std::string privateBusAddress;
}
