// What every System shares: a File lets go of itself through the System in use.

#include "removal/system/system.h"

namespace removal::system {

Error File::close() noexcept {
    if (!isOpen()) return {};
    return current().close(*this);
}

}  // namespace removal::system
