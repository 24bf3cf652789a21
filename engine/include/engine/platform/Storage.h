#pragma once
#include <string>

namespace engine {

// Where the platform keeps an application's own files (the writable folder
// when none is given). What is written there is made durable by the writer
// itself: a finished write is synced before it counts (see SafeFiles).
class Storage {
public:
    virtual ~Storage() = default;
    // The folder named name: absolute, ending with '/'; it need not exist yet.
    virtual std::string writableFolder(const std::string& name) = 0;
};

}  // namespace engine
