#pragma once
#include "engine/platform/Storage.h"

// The writable folder in the page: /data, which the page keeps in IndexedDB
// (an fsync under it returns once the browser has stored it).
class WebStorage final : public engine::Storage {
public:
    std::string writableFolder(const std::string&) override { return "/data/"; }
};
