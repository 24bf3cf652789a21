/*
 * Offers the app's version as text, asked anew each call.
 */
#pragma once
#include <string>

class AppVersion {
public:
    static std::string getAppVersion();
};
