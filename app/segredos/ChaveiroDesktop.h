#pragma once
// The desktop's keyring through the Secret Service (libsecret), when one runs
// on the session bus.
#include <memory>

#include "security/CofreSegredos.h"

namespace quarvo {

// The keyring as a secret vault, or null when no Secret Service answers on
// the session bus (no DBUS_SESSION_BUS_ADDRESS, no owner of its name, or the
// program was built without libsecret). Never waits more than about a second.
std::shared_ptr<zelt::ICofreSegredos> ChaveiroDesktop();

}  // namespace quarvo
