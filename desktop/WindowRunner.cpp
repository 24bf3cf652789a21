#include "WindowRunner.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "KeywordServiceLauncher.h"
#include "ListScroll.h"
#include "WindowMapping.h"
#include "engine/core/Application.h"
#include "engine/core/Device.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/input/TextInput.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/TextInputHost.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "engine/widgets/TableView.h"

namespace {

void updateMapping(SDL_Window* window, WindowMapping& mapping) {
    int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
    SDL_GetWindowSize(window, &pointsW, &pointsH);
    SDL_GetWindowSizeInPixels(window, &pixelsW, &pixelsH);
    mapping.setWindow(pointsW, pointsH, pixelsW, pixelsH);
}

// Text input through SDL, whose rectangles are in window points.
class SdlTextInput : public engine::TextInputHost {
public:
    explicit SdlTextInput(const WindowMapping& mapping) : m_mapping(mapping) {}
    void start(int x, int y, int w, int h) override {
        // The input method places its window by this rectangle, so it must
        // be set before text input starts.
        const engine::PixelRect shown = m_mapping.toWindow(engine::PixelRect{x, y, w, h});
        SDL_Rect r{shown.x, shown.y, shown.width, shown.height};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    }
    void stop() override { SDL_StopTextInput(); }
    std::string clipboardText() override {
        char* clip = SDL_GetClipboardText();
        std::string text = clip ? clip : "";
        SDL_free(clip);
        return text;
    }

private:
    const WindowMapping& m_mapping;
};

// The 640:1136 shape, as large as fits the usable part of the screen, at
// most the design size itself.
void fitWindow(int& w, int& h) {
    w = 640, h = 1136;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    const float k = std::min({1.0f, 0.95f * usable.w / 640.0f, 0.92f * usable.h / 1136.0f});
    w = std::max(1, static_cast<int>(640 * k));
    h = std::max(1, static_cast<int>(1136 * k));
}

bool allAscii(const char* text) {
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    return true;
}

void enterBackground() {
    if (engine::Application* app = engine::Application::getInstance())
        app->enterBackground();
    else
        engine::Director::getInstance()->stopFrameLoop();
}

void enterForeground() {
    if (engine::Application* app = engine::Application::getInstance())
        app->enterForeground();
    else
        engine::Director::getInstance()->startFrameLoop();
}

}  // namespace

int WindowRunner::run(const std::function<void()>& start) {
    // --out: what the run does, as the headless runner logs it.
    std::ofstream events;
    if (!m_options.outDir.empty() && !openEventLog(m_options.outDir, events, m_error)) return 1;
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        m_error = std::string("cannot start the display: ") + SDL_GetError();
        return 1;
    }
    int w = m_options.width, h = m_options.height;
    if (w <= 0 || h <= 0) fitWindow(w, h);

    const engine::WindowBuffers& buffers = m_config.windowBuffers;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, buffers.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, buffers.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, buffers.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, buffers.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, buffers.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, buffers.stencil);
    const char* title = m_config.applicationName.c_str();
    // It may be resized, maximised and made full screen (F11): the frame keeps
    // its size and shows letterboxed.
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    // Without GL the window is drawn in software.
    if (!window)
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!window) {
        m_error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return 1;
    }
    std::unique_ptr<engine::GraphicsDevice> device = engine::makeSdlWindowDevice(window);
    if (!device) {
        m_error = std::string("cannot draw into the window: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    auto renderer = std::make_unique<engine::Renderer>(std::move(device));
    // SDL starts text input by default; it runs only while an edit box has the focus.
    SDL_StopTextInput();

    SDL_SetWindowMinimumSize(window, std::max(1, w / 4), std::max(1, h / 4));

    // The device's output is the frame, of the window's size in pixels now.
    WindowMapping mapping(renderer->width(), renderer->height());
    updateMapping(window, mapping);
    engine::View view(m_config.applicationName,
                      engine::Size(static_cast<float>(renderer->width()), static_cast<float>(renderer->height())));
    SdlTextInput textHost(mapping);

    engine::Platform platform = engine::sdl::desktopPlatform(true);
    KeywordServiceLauncher::guardLookups(platform);
    auto context = std::make_unique<engine::EngineContext>(m_config, std::move(platform));
    engine::Director* director = engine::Director::getInstance();
    // A frame in which nothing can have changed is neither drawn nor presented.
    director->setDrawPolicy(engine::Director::DrawPolicy::WhenChanged);
    director->setView(&view);
    director->setRenderer(renderer.get());
    director->getTextInput()->setHost(&textHost);
    prepareEngine(m_options);
    if (events.is_open()) logEventsTo(events);
    start();

    SDL_DisplayMode mode;
    const int rate = (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) ? mode.refresh_rate : 60;
    const double frameTime = 1.0 / rate;
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool running = true, minimised = false, pressed = false;

    auto toWorld = [&](int x, int y) { return mapping.toWorld(static_cast<float>(x), static_cast<float>(y)); };
    auto closeWindow = [&] {
        running = false;
        // Gone from the screen at once, whatever the teardown still does.
        SDL_HideWindow(window);
    };
    auto* touches = director->getTouchDispatcher();
    auto* input = director->getTextInput();

    while (running) {
        SDL_Event e;
        // While minimised or stopped nothing is drawn: sleep until something happens.
        const bool idle = minimised || !director->isFrameLoopRunning();
        bool got = idle ? SDL_WaitEventTimeout(&e, 100) : SDL_PollEvent(&e);
        while (got) {
            // Input may change what is shown; other events cost one drawn
            // frame at most. A mouse moved without a press touches nothing.
            if (e.type != SDL_MOUSEMOTION || pressed) director->noteChange();
            switch (e.type) {
                case SDL_QUIT:
                    closeWindow();
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeWindow();
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
                        minimised = true;
                        enterBackground();
                    }
                    if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                        minimised) {
                        minimised = false;
                        enterForeground();
                    }
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        updateMapping(window, mapping);
                        director->requestDraw();
                    }
                    // The window's pixels are not kept while it is covered.
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) director->requestDraw();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && !pressed) {
                        pressed = true;
                        touches->touchBegan(0, toWorld(e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (pressed) touches->touchMoved(0, toWorld(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && pressed) {
                        pressed = false;
                        touches->touchEnded(0, toWorld(e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEWHEEL: {
                    // A notch is 1, a touchpad gives fractions; turned away
                    // from the player, the wheel shows the rows above.
                    float notches = e.wheel.preciseY;
                    if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                    engine::TableView* list = listscroll::listAt(toWorld(e.wheel.mouseX, e.wheel.mouseY));
                    if (list) list->scrollBy(-notches * listscroll::wheelStep(list->getSize().height));
                    break;
                }
                case SDL_TEXTINPUT:
                    // Plain keys go through the built-in romaji composition;
                    // anything else came from an input method, already composed.
                    if (allAscii(e.text.text))
                        input->typeCharacters(e.text.text);
                    else
                        input->commitText(e.text.text);
                    break;
                case SDL_TEXTEDITING:
                    input->setComposition(e.edit.text);
                    break;
                case SDL_TEXTEDITING_EXT:
                    input->setComposition(e.editExt.text ? e.editExt.text : "");
                    SDL_free(e.editExt.text);
                    break;
                case SDL_KEYDOWN: {
                    const SDL_Keycode key = e.key.keysym.sym;
                    const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
                    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && !e.key.repeat) {
                        input->pressKey(engine::TextInput::Key::Return);
                    } else if (key == SDLK_BACKSPACE) {
                        input->pressKey(engine::TextInput::Key::Backspace);
                    } else if (key == SDLK_v && ctrl && !e.key.repeat) {
                        // The host gives the clipboard's text.
                        input->pressKey(engine::TextInput::Key::Paste);
                    } else if (key == SDLK_F2 && !e.key.repeat) {
                        input->pressKey(engine::TextInput::Key::ToggleRomaji);
                    } else if (key == SDLK_F11 && !e.key.repeat) {
                        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    } else if (key == SDLK_PAGEUP || key == SDLK_PAGEDOWN || key == SDLK_HOME || key == SDLK_END) {
                        if (engine::TableView* list = listscroll::frontList()) {
                            const float page = listscroll::pageStep(list->getSize().height);
                            const float far = 1e9f;  // Home and End: as far as the list goes
                            const float dy = key == SDLK_PAGEUP ? -page : key == SDLK_PAGEDOWN ? page : 0;
                            list->scrollBy(dy != 0 ? dy : key == SDLK_HOME ? -far : far);
                        }
                    }
                    break;
                }
                default:
                    break;
            }
            got = SDL_PollEvent(&e);
        }
        if (!running) break;
        if (minimised || !director->isFrameLoopRunning()) {
            last = SDL_GetPerformanceCounter();  // a stop is not time that passed in the game
            continue;
        }

        const Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / ticks;
        last = now;
        // A stall (a dragged window, a debugger) must not jump the game ahead.
        dt = std::min(dt, 0.25);
        director->runFrame(static_cast<float>(dt));
        // With vsync the present above already waited; without it, keep to the display's rate.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticks;
        if (spent < frameTime) SDL_Delay(static_cast<Uint32>((frameTime - spent) * 1000));
    }

    director->getTextInput()->setHost(nullptr);
    engine::EventLog::setSink(nullptr);
    // Everything that is kept is written as it changes; the teardown only
    // lets go. Closing the sound device could hold the exit for seconds.
    engine::sdl::leaveSoundOpenAtExit();
    context.reset();
    renderer.reset();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    return 0;
}
