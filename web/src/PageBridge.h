#pragma once
// The functions of the page that the web platform calls (web/js/library_solochain.js).
// Strings are UTF-8; returned buffers are malloc'ed and freed by the caller.
#include <cstdint>

extern "C" {
double solochain_text_measure(const char* fontPath, int size, const char* text);
int solochain_text_advances(const char* fontPath, int size, const char* text, float* out, int capacity);
uint8_t* solochain_text_rasterize(const char* fontPath, int size, int outline, const char* text, uint32_t rgb,
                                  int width, int height, int baseline);
int solochain_line_breaks(const char* text, int* utf16Offsets, uint8_t* betweenPhrases, int capacity);

void solochain_audio_decode(int id, const void* bytes, int length);
void solochain_audio_play(int id, int loop, float pitch, float pan, float gain);
void solochain_audio_set_volume(float volume);
void solochain_audio_stop_all();

void solochain_http_start(int id, const char* url, int connectTimeoutMs, int readTimeoutMs, int maxBytes);
int solochain_http_take(int* id, int* completed, int* status, char** body, int* bodyLength, char** error);

int solochain_input_take(int* kind, float* x, float* y, char** text);

// Lets the page run for ms of real time (answers arrive, it paints); the
// only call that suspends the program (Asyncify, web/CMakeLists.txt).
void solochain_yield(int ms);

int solochain_open_url(const char* url);
void solochain_share(const char* imagePath, const char* message);
void solochain_text_input_start(int x, int y, int w, int h);
void solochain_text_input_stop();
void solochain_run_frames();
void solochain_title_shown();
void solochain_page_ready();
void solochain_script_finished(int status, const char* message);
}
