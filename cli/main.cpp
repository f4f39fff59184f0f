// tavro-cli: lists, converts and edits sound files in batch with the program's own routines.
#include "cli/commands.h"

#include "platform/message.h"
#include "voice/image.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
struct Command {
    const char* name;
    int (*run)(const Args&);
};

const Command COMMANDS[] = {
    {"list", RunList},
    {"convert", RunConvert},
};

void PrintHelp()
{
    std::printf("usage: tavro-cli COMMAND [OPTIONS] FILES\n"
                "\n"
                "  list [--type KIND] [--json] FILE       show the blocks of a sound file\n"
                "  convert [--from KIND] [--to KIND] IN OUT  convert between kinds\n"
                "  --help | --version\n"
                "\n"
                "KIND is voc, wav or snd; by default it comes from the file name's extension.\n"
                "Exit status: 0 done, 1 a routine reported an error (its message on standard error), 2 usage.\n");
}

// The stand-in for the main window: routines send it commands; New (16) discards the document.
LRESULT ConsoleWindowProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && wParam == 16)
        ResetDocumentState();
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return UsageError("no command given", "tavro-cli COMMAND [OPTIONS] FILES (see --help)");
    std::string name = argv[1];
    if (name == "--help" || name == "-h") {
        PrintHelp();
        return EXIT_OK;
    }
    if (name == "--version") {
        std::printf("tavro-cli %s\n", TAVRO_VERSION);
        return EXIT_OK;
    }
    Args args;
    for (int i = 2; i < argc; ++i)
        args.words.emplace_back(argv[i]);
    hWnd = CreateWindowObject(ConsoleWindowProc, nullptr, 0);
    for (const auto& command : COMMANDS)
        if (name == command.name)
            return command.run(args);
    return UsageError("unknown command " + name, "tavro-cli COMMAND [OPTIONS] FILES (see --help)");
}
