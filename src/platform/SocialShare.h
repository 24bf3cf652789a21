/*
 * Declares the sharing call, which reports no result to its caller.
 */
#pragma once

class SocialShare {
public:
    static void postWithImage(const char* message, const char* imagePath);
};
