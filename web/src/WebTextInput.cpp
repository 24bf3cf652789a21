/*
 * Forwards the field's rectangle and its closing to the page.
 */
#include "WebTextInput.h"

#include "PageBridge.h"

void WebTextInput::start(int x, int y, int w, int h) { solochain_text_input_start(x, y, w, h); }

void WebTextInput::stop() { solochain_text_input_stop(); }
