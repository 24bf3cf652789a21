/*
 * Fetches the version text from the host, giving "" on failure.
 */
#include "platform/AppVersion.h"

#include "platform/HostHelpers.h"

std::string AppVersion::getAppVersion() { return helper::appversion::callStaticVoidMethod("getAppVersion"); }
