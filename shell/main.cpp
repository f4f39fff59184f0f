// tavro: the window program. Without a display it says so and ends.
#include "platform/missing_file_prompt.h"
#include "platform/application.h"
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
    StartApplication(argc, argv);
    InstallMissingFilePrompt(QUESTION_CAPTION);
    return WINMAIN(CurrentInstance(), PreviousInstance(), "", SW_SHOWNORMAL);
}
