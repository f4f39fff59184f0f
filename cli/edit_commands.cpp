// tavro-cli's editing commands: load IN, position on block N as a click does, run the command's
// routine with the parameters its dialog would set, save OUT.
#include "cli/commands.h"

#include "codec/pack4.h"
#include "codec/silence_pack.h"
#include "edit/dialog_numbers.h"
#include "edit/effects.h"
#include "platform/msgbox.h"
#include "voice/blocks.h"
#include "voice/image.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace {
using Options = std::map<std::string, std::string>;

// The part in which the editing commands differ. RunEdit calls setup before it loads the file and
// body after it has positioned on the block, so setup can check option text but nothing about the
// document.
struct EditCommand {
    const char* usage;
    std::set<std::string> options;  // value options besides --block, --from and --to
    // Checks the options and sets the parameters; an empty result, or the usage error's text.
    std::string (*setup)(const Options&);
    int (*body)();
};

// Accepts decimal digits alone. The digit test comes first because strtoul would also take leading
// blanks and a sign, and would turn "-1" into a huge value. The result may already be overwritten
// when the range check fails.
bool ParseCount(const std::string& text, unsigned long max, unsigned long* value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoul sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    *value = std::strtoul(text.c_str(), nullptr, 10);
    return errno == 0 && *value <= max;
}

// A number typed into a dialog's edit box of at most `limit` characters.
bool TypedNumber(const Options& o, const char* name, std::size_t limit, short* value, std::string* error)
{
    auto it = o.find(name);
    if (it == o.end()) {
        *error = std::string("missing --") + name;
        return false;
    }
    // The limit is on the length of the text, not on its value: with a limit of 3, "100" passes
    // and "1000" is refused. Characters are not checked here; the text goes to ParseDialogNumber
    // as typed.
    if (it->second.size() > limit) {
        *error = std::string("--") + name + " takes at most " + std::to_string(limit) + " characters";
        return false;
    }
    *value = ParseDialogNumber(it->second.c_str());
    return true;
}

// The empty string means success, so this suits commands that have no parameters of their own.
std::string NoSetup(const Options&) { return {}; }

std::string AmplifySetup(const Options& o)
{
    bool increase = o.count("increase") != 0;
    // The two flags are equal when both options are given or neither is, so this one test refuses
    // both cases.
    if (increase == (o.count("decrease") != 0))
        return "amplify takes one of --increase P and --decrease P";
    short p = 0;
    std::string error;
    if (!TypedNumber(o, increase ? "increase" : "decrease", 3, &p, &error))
        return error;
    bIncrease = increase;
    fVolume = AmplifyFactor(p, increase);
    return {};
}

std::string EchoSetup(const Options& o)
{
    short delay = 0, count = 0, volume = 0;
    std::string error;
    // The chain stops at the first option that fails, so the error text names that one. The echo
    // parameters are assigned only after all three have passed.
    if (!TypedNumber(o, "delay", 4, &delay, &error) || !TypedNumber(o, "count", 1, &count, &error) ||
        !TypedNumber(o, "volume", 3, &volume, &error))
        return error;
    iEchoLen = delay;
    iNumEcho = count;
    fEchoVol = EchoFactor(volume);
    return {};
}

std::string FilterSetup(const Options& o)
{
    short level = 0;
    std::string error;
    if (!TypedNumber(o, "level", 2, &level, &error))
        return error;
    iLevel = level;
    return {};
}

// Serves both fade commands.
std::string FadeSetup(const Options& o)
{
    auto it = o.find("at");
    if (it == o.end())
        return "missing --at";
    char* end = nullptr;
    errno = 0;
    float f = std::strtof(it->second.c_str(), &end);
    // The end pointer catches trailing text such as "0.5x", and errno catches values outside the
    // range of float. The range test is written as a negation so that NaN, which strtof accepts
    // and which fails every comparison, is refused too.
    if (it->second.empty() || *end != '\0' || errno != 0 || !(f >= 0.0f && f < 1.0f))
        return "--at takes a fraction from 0 up to (not including) 1";
    // Both ends of the selection get the same value, which makes it a single point in the block.
    fSelStart = fSelEnd = f;
    return {};
}

std::string InsertSetup(const Options& o)
{
    auto it = o.find("type");
    unsigned long type = 0;
    // The bound of 7 also means the cast to BYTE below loses nothing.
    if (it == o.end() || !ParseCount(it->second, 7, &type))
        return "--type takes a block type from 0 to 7";
    bBlockType = static_cast<BYTE>(type);
    return {};
}

// Runs an editing command from its words to the saved file. Options and file kinds are checked
// before anything is loaded, so those usage errors cost no file access; only the test of the block
// index against the block count has to wait for the document.
int RunEdit(const Args& args, const EditCommand& command)
{
    Options options;
    std::string from, to, block;
    std::vector<std::string> files;
    const auto& w = args.words;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const std::string& word = w[i];
        // A bare "--" is too short to be an option and is refused below along with words like
        // "-x", while a lone "-" is taken as a file name.
        bool isOption = word.size() > 2 && word.compare(0, 2, "--") == 0;
        if (!isOption) {
            if (!word.empty() && word[0] == '-' && word != "-")
                return UsageError("unknown option " + word, command.usage);
            files.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        if (name != "block" && name != "from" && name != "to" && !command.options.count(name))
            return UsageError("unknown option " + word, command.usage);
        if (i + 1 >= w.size())
            return UsageError(word + " needs a value", command.usage);
        // The next word is the value whatever it looks like, even if it starts with dashes. When
        // an option is repeated, the last value wins.
        const std::string& value = w[++i];
        if (name == "block")
            block = value;
        else if (name == "from")
            from = value;
        else if (name == "to")
            to = value;
        else
            options[name] = value;
    }
    unsigned long n = 0;
    if (block.empty())
        return UsageError("missing --block N", command.usage);
    // The limit keeps the later cast to WORD exact.
    if (!ParseCount(block, 0xFFFF, &n))
        return UsageError("--block takes a block index from 0", command.usage);
    if (files.size() != 2)
        return UsageError("IN and OUT are needed", command.usage);
    FileKind inKind, outKind;
    if (!KindFor(files[0], from, &inKind))
        return UsageError("cannot tell the kind of " + files[0] + "; use --from", command.usage);
    if (!KindFor(files[1], to, &outKind))
        return UsageError("cannot tell the kind of " + files[1] + "; use --to", command.usage);
    // This stores the parameters in the globals that the command's routine works from, so it must
    // come before body runs.
    std::string error = command.setup(options);
    if (!error.empty())
        return UsageError(error, command.usage);

    if (!LoadDocument(files[0], inKind))
        return EXIT_MESSAGE;
    // Indices start at 0, so with 3 blocks the last valid one is 2 and N = 3 is refused.
    if (n >= wBlockCount)
        return UsageError(
            "block " + block + " does not exist: " + files[0] + " has " + std::to_string(wBlockCount) + " blocks",
            command.usage);
    PositionOnBlock(static_cast<WORD>(n));
    // Taken after loading, so that only messages shown by the command itself count as its failure.
    const std::size_t shown = MessageBoxLog().size();
    // The result is dropped, since a logged message is what marks failure. A body that returns 0
    // silently, as CompressCommandSilence does for a block that is neither data nor continuation,
    // still leads to a save.
    command.body();
    if (MessageBoxLog().size() != shown)
        return EXIT_MESSAGE;
    // An edit can leave the document empty, and then no output file is written.
    if (!bDataFileLoaded) {
        std::fprintf(stderr, "tavro-cli: no block is left, so %s was not written\n", files[1].c_str());
        return EXIT_MESSAGE;
    }
    return SaveDocument(files[1], outKind) ? EXIT_OK : EXIT_MESSAGE;
}

int FadeInBody() { return FadeInCommand(); }
}  // namespace

// The braces fill EditCommand in order: usage, own options, setup, body. With an empty option set,
// RunEdit accepts just --block, --from and --to.
int RunPack4(const Args& a)
{
    return RunEdit(a, {"tavro-cli pack4 --block N IN OUT", {}, NoSetup, CompressCommand4Bit});
}
int RunUnpack4(const Args& a)
{
    return RunEdit(a, {"tavro-cli unpack4 --block N IN OUT", {}, NoSetup, CompressCommand8Bit});
}
int RunSilencePack(const Args& a)
{
    return RunEdit(a, {"tavro-cli silence-pack --block N IN OUT", {}, NoSetup, CompressCommandSilence});
}
int RunReverse(const Args& a) { return RunEdit(a, {"tavro-cli reverse --block N IN OUT", {}, NoSetup, InvertCommand}); }
int RunAmplify(const Args& a)
{
    // Both options are listed as known here; AmplifySetup enforces that exactly one is present.
    return RunEdit(a, {"tavro-cli amplify --block N (--increase P | --decrease P) IN OUT",
                       {"increase", "decrease"},
                       AmplifySetup,
                       AmplifyCommand});
}
int RunEcho(const Args& a)
{
    return RunEdit(a, {"tavro-cli echo --block N --delay MS --count C --volume PCT IN OUT",
                       {"delay", "count", "volume"},
                       EchoSetup,
                       EchoCommand});
}
int RunFilter(const Args& a)
{
    return RunEdit(a, {"tavro-cli filter --block N --level L IN OUT", {"level"}, FilterSetup, FilterCommand});
}
int RunFadeIn(const Args& a)
{
    return RunEdit(a, {"tavro-cli fade-in --block N --at F IN OUT", {"at"}, FadeSetup, FadeInBody});
}
int RunFadeOut(const Args& a)
{
    return RunEdit(a, {"tavro-cli fade-out --block N --at F IN OUT", {"at"}, FadeSetup, FadeOutCommand});
}
int RunInsert(const Args& a)
{
    return RunEdit(a, {"tavro-cli insert --block N --type T IN OUT", {"type"}, InsertSetup, InsertBlockCommand});
}
int RunDelete(const Args& a)
{
    return RunEdit(a, {"tavro-cli delete --block N IN OUT", {}, NoSetup, DeleteBlockCommand});
}
