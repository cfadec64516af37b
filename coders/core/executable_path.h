// The full path of the running program's executable file.
#pragma once

#include <string>

// Empty when the system cannot tell.
std::string executable_path();
