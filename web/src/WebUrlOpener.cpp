/*
 * Reports the page's nonzero answer as true, zero as false.
 */
#include "WebUrlOpener.h"

#include "PageBridge.h"

bool WebUrlOpener::open(const std::string& url) { return solochain_open_url(url.c_str()) != 0; }
