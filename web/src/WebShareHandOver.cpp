// The browser's side of sharing: the page offers the saved picture and the
// message to the system's share sheet, or downloads the picture and copies
// the message. Both finish later, so the clipboard is never certain here.
#include "PageBridge.h"
#include "ShareHandOver.h"

namespace host {

bool handOverShare(const std::string& message, const std::string& imagePath) {
    solochain_share(imagePath.c_str(), message.c_str());
    return false;
}

}  // namespace host
