// tavro [FILE]: the window program, opening FILE when given. Without a display it says so and ends.
#include "platform/application.h"
#include "platform/missing_file_prompt.h"
#include "shell/shell.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string why;
    if (!DisplayAvailable(&why)) {
        std::fprintf(stderr, "tavro: %s\n", why.c_str());
        return 1;
    }
    StartApplication(argc, argv);  // takes Qt's own options out of argv
    if (argc > 2) {
        std::fprintf(stderr, "usage: tavro [FILE]\n");
        return 2;
    }
    InstallMissingFilePrompt(QUESTION_CAPTION);
    return WINMAIN(CurrentInstance(), PreviousInstance(), argc == 2 ? argv[1] : "", SW_SHOWNORMAL);
}
