#pragma once
#include <string>

namespace host {

// What the platform does with a share once it is saved (imagePath: the
// saved picture, empty when there was none): the desktop puts the message
// on the clipboard; the browser offers picture and message to its share
// sheet. True when the message is on the clipboard for certain.
bool handOverShare(const std::string& message, const std::string& imagePath);

}  // namespace host
