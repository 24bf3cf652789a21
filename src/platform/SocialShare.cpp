/*
 * Hands a message and an image path to the host for sharing.
 */
#include "platform/SocialShare.h"

#include "platform/HostHelpers.h"

void SocialShare::postWithImage(const char* message, const char* imagePath) {
    helper::socialshare::callStaticVoidMethodWithStringAndString("postWithImage", message, imagePath);
}
