# The program's public face in one place: the names, the one-line summary and the icon that every listing of it
# uses (the desktop entries, the software-centre metainfo, the screensaver's option file, the web app manifest).
# Included by the top CMakeLists.txt in every build (the native and the web one); the build writes each listing out
# from these values.

# The reverse-DNS prefix of the software-centre ids; each desktop program's component is PREFIX.PROGRAM.
set(WORM_APP_ID_PREFIX "io.github.wormtoy")
set(WORM_APP_NAME "Worm")
set(WORM_APP_GENERIC_NAME "Screen toy")
set(WORM_APP_GENERIC_NAME_NL "Schermspeeltje")
# One sentence, no full stop at its end (AppStream and the desktop entries want it so).
set(WORM_APP_SUMMARY "A worm of rings crawls over a 16-colour screen; single keys change it")
set(WORM_APP_SUMMARY_NL "Een worm van ringen kruipt over het scherm; met een toets verander je hem")
# The icon: a square PNG at 256 pixels (and the 48-pixel one for small listings); other sizes are scaled from it.
set(WORM_APP_ICON_256 "${CMAKE_CURRENT_LIST_DIR}/icon/worm-256.png")
set(WORM_APP_ICON_48 "${CMAKE_CURRENT_LIST_DIR}/icon/worm-48.png")
# The name each desktop program is listed under: the Dutch edition by the application's name, the English one by
# its own.
set(WORM_APP_NAME_WORM "${WORM_APP_NAME}")
set(WORM_APP_NAME_KEVRIN "Kevrin")
# Where a listing files it, and the words a search finds it by (English, Dutch).
set(WORM_APP_CATEGORIES Game Amusement)
set(WORM_APP_KEYWORDS worm rings retro "screen toy")
set(WORM_APP_KEYWORDS_NL worm ringen retro schermspeeltje)
