// Linked into every test program: its tests run with lock-order checking on, so that a test that
// takes two named locks in the opposite order of another stops with both orders printed.
#include "util/lockorder.h"

namespace {
const bool fLockOrderCheckingOn = (EnableLockOrderChecking(true), true);
} // namespace
