// tavro-cli: lists, converts and edits sound files in batch with the program's own routines.
#include "cli/commands.h"

#include "platform/message.h"
#include "voice/image.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Ties a command word to its routine, which receives the words after the command and returns the
// exit status.
struct Command {
    const char* name;
    int (*run)(const Args&);
};

// main looks names up here, while the help text is written out separately, so a new command needs
// an entry in both.
const Command COMMANDS[] = {
    {"list", RunList},
    {"convert", RunConvert},
    {"pack4", RunPack4},
    {"unpack4", RunUnpack4},
    {"silence-pack", RunSilencePack},
    {"reverse", RunReverse},
    {"amplify", RunAmplify},
    {"echo", RunEcho},
    {"filter", RunFilter},
    {"fade-in", RunFadeIn},
    {"fade-out", RunFadeOut},
    {"insert", RunInsert},
    {"delete", RunDelete},
};

// The text is a printf format, so a literal percent sign in it must be doubled, as in the amplify
// line.
void PrintHelp()
{
    std::printf(
        "usage: tavro-cli COMMAND [OPTIONS] FILES\n"
        "\n"
        "  list [--type KIND] [--json] FILE       show the blocks of a sound file\n"
        "  convert [--from KIND] [--to KIND] IN OUT  convert between kinds\n"
        "  --help | --version\n"
        "\n"
        "Editing commands work on block N (0-based) of IN and write OUT; each also takes\n"
        "--from KIND and --to KIND:\n"
        "  pack4 --block N IN OUT                 pack a data block to 4-bit ADPCM\n"
        "  unpack4 --block N IN OUT               unpack a 4-bit block to 8 bits\n"
        "  silence-pack --block N IN OUT          turn runs of one value into silence blocks\n"
        "  reverse --block N IN OUT               play the block backwards\n"
        "  amplify --block N (--increase P | --decrease P) IN OUT   louder or softer by P %%\n"
        "  echo --block N --delay MS --count C --volume PCT IN OUT  add C echoes\n"
        "  filter --block N --level L IN OUT      silence stretches quieter than L\n"
        "  fade-in --block N --at F IN OUT        fade in up to fraction F of the block\n"
        "  fade-out --block N --at F IN OUT       fade out from fraction F of the block\n"
        "  insert --block N --type T IN OUT       insert a new block of type T (0-7) before N\n"
        "  delete --block N IN OUT                delete block N\n"
        "P, MS, C, PCT and L are read as the effect dialogs read them (at most 3, 4, 1, 3\n"
        "and 2 characters).\n"
        "\n"
        "KIND is voc, wav or snd; by default it comes from the file name's extension.\n"
        "Exit status: 0 done, 1 a routine reported an error (its message on standard error), 2 usage.\n");
}

// The stand-in for the main window: routines send it commands; New discards the document as the
// window's document reset does.
LRESULT ConsoleWindowProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    // Both calls are needed: the first clears the document state and the second puts the values of
    // an empty document in place. Other messages are ignored, and the result is 0 in either case.
    if (message == WM_COMMAND && wParam == CMD_NEW) {
        ResetDocumentState();
        SetEmptyDocumentValues();
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    // Must come before argv[1] is read below.
    if (argc < 2)
        return UsageError("no command given", "tavro-cli COMMAND [OPTIONS] FILES (see --help)");
    std::string name = argv[1];
    // Help and version are answered before the window object and document state are set up, since
    // neither needs them.
    if (name == "--help" || name == "-h") {
        PrintHelp();
        return EXIT_OK;
    }
    if (name == "--version") {
        std::printf("tavro-cli %s\n", TAVRO_VERSION);
        return EXIT_OK;
    }
    Args args;
    // Starts at 2 to skip the program name and the command word, so a command sees only its own
    // options and files.
    for (int i = 2; i < argc; ++i)
        args.words.emplace_back(argv[i]);
    // The window has to exist before a command runs, because routines use hWnd for their messages,
    // as Refuse in the 4-bit codec does when it calls MessageBox.
    hWnd = CreateWindowObject(ConsoleWindowProc, nullptr, 0);
    // The window program's state after start-up, whose document reset leaves 11025 Hz.
    SetEmptyDocumentValues();
    // Names must match exactly, and the command's return value becomes the exit status of the
    // process.
    for (const auto& command : COMMANDS)
        if (name == command.name)
            return command.run(args);
    // Reached only when no table entry matched, so no file has been opened by then.
    return UsageError("unknown command " + name, "tavro-cli COMMAND [OPTIONS] FILES (see --help)");
}
