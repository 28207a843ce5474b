/*
 * Keeps the module instance in an atomic, null until it is set.
 */
#include "cegui/Instance.h"

#include <atomic>

namespace cegui {

namespace {
std::atomic<platform::HINSTANCE> g_instance{nullptr};
}

void setInstance(platform::HINSTANCE instance) { g_instance = instance; }
platform::HINSTANCE instance() { return g_instance; }

}  // namespace cegui
