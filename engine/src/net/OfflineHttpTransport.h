#pragma once
#include "engine/platform/HttpTransport.h"

namespace engine {

// For a platform without a network: every request fails at once.
class OfflineHttpTransport : public HttpTransport {
public:
    void get(Request, Done done) override {
        Outcome o;
        o.error = "no network on this platform";
        done(std::move(o));
    }
};

}  // namespace engine
