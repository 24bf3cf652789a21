/*
 * Numbers devices from 1 up, so textures can be matched to theirs.
 */
#include "engine/platform/GraphicsDevice.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_nextDeviceId{1};
}  // namespace

GraphicsDevice::GraphicsDevice() : m_id(g_nextDeviceId++) {}

}  // namespace engine
