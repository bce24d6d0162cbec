// The signal handler's part of a POSIX run: a named new file it removes.
#pragma once

#include <string>

namespace io::platform {

// A signal that ends the run removes `name` in `folder` first; until forgetNamedNewFile().
void removeWhenInterrupted(int folder, const std::string& name);
void forgetNamedNewFile();

}  // namespace io::platform
