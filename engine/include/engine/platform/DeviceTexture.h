#pragma once
#include <cstdint>

namespace engine {

// A texture as a graphics device holds it: made by one device and only ever
// drawn by that one. It may outlive its device; it is then dead weight.
class DeviceTexture {
public:
    DeviceTexture(uint64_t deviceId, int width, int height) : m_device(deviceId), m_width(width), m_height(height) {}
    virtual ~DeviceTexture() = default;
    DeviceTexture(const DeviceTexture&) = delete;
    DeviceTexture& operator=(const DeviceTexture&) = delete;

    uint64_t deviceId() const { return m_device; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    uint64_t m_device;
    int m_width, m_height;
};

}  // namespace engine
