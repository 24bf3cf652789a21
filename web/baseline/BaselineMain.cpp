// The smallest WebAssembly page worth comparing the game's start-up with: it
// makes a WebGL 2 context, clears the canvas once and tells the page.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace {

void drawOnce()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EM_ASM({ Module.firstFrameDrawn(); });
    emscripten_cancel_main_loop();
}

}

int main()
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.alpha = false;
    attributes.antialias = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        EM_ASM({ document.title = "no webgl"; });
        return 1;
    }
    emscripten_set_main_loop(drawOnce, 0, 0);
    return 0;
}
