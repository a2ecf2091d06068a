#pragma once

#include <optional>
#include <string>

namespace removal {

// The program's own Russian words, UTF-8, for the errno values a user meets
// with files; nothing for the others. The system's texts follow the locale,
// and a container or a minimal system runs under C.UTF-8, which would put
// English into a Russian program.
std::optional<std::string> russianErrorText(int errorNumber);

}  // namespace removal
