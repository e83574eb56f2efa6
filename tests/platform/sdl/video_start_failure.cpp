// Loaded with LD_PRELOAD into a program under a working X server, this makes SDL's video refuse to start, as SDL
// does now and then on a display that answers: the program must then report SDL's own error, not a silent display.
// Every other subsystem starts as usual.
#include <SDL.h>
#include <dlfcn.h>

extern "C" int SDL_InitSubSystem(Uint32 flags) {
    if ((flags & SDL_INIT_VIDEO) != 0) {
        SDL_SetError("the video start was refused for the test");
        return -1;
    }
    using InitSubSystem = int (*)(Uint32);
    static const auto sdlInitSubSystem = reinterpret_cast<InitSubSystem>(::dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    return sdlInitSubSystem(flags);
}
