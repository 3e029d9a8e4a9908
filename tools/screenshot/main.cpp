// screenshot: writes what the X screen shows to a PNG file.
//
//   DISPLAY=:N screenshot OUTPUT.png
#include <cstdio>
#include <cstdlib>

#include "gdi/Picture.h"
#include "qt/GuiApplication.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot OUTPUT.png (the screen of $DISPLAY)\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int guiArgc = 1;
    platform::GuiApplication application(guiArgc, argv, platform::StopSignals::Leave);
    if (!platform::SavePng(application.GrabScreen(), argv[1])) {
        std::fprintf(stderr, "screenshot: could not grab the screen to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
