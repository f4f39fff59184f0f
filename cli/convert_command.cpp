// tavro-cli convert: load IN as its kind, save OUT in its kind.
#include "cli/commands.h"

namespace {
// Sorts the words into options and paths in one pass, settles both kinds, and only then touches
// the document, which carries the data from load to save.
const char* const USAGE = "tavro-cli convert [--from KIND] [--to KIND] IN OUT";
}

int RunConvert(const Args& args)
{
    std::string from, to;
    std::vector<std::string> files;
    const auto& w = args.words;
    for (std::size_t i = 0; i < w.size(); ++i) {
        // The value is taken even if it starts with a dash; a final `--from` with nothing after it
        // ends up as an unknown option.
        if (w[i] == "--from" && i + 1 < w.size())
            from = w[++i];
        else if (w[i] == "--to" && i + 1 < w.size())
            to = w[++i];
        else if (!w[i].empty() && w[i][0] == '-' && w[i] != "-")
            return UsageError("unknown option " + w[i], USAGE);
        else
            files.push_back(w[i]);
    }
    if (files.size() != 2)
        return UsageError("convert takes IN and OUT", USAGE);
    FileKind inKind, outKind;
    if (!KindFor(files[0], from, &inKind))
        return UsageError("cannot tell the kind of " + files[0] + "; use --from", USAGE);
    if (!KindFor(files[1], to, &outKind))
        return UsageError("cannot tell the kind of " + files[1] + "; use --to", USAGE);
    // The `||` stops at a failed load, so SaveDocument never runs on a document that did not load.
    if (!LoadDocument(files[0], inKind) || !SaveDocument(files[1], outKind))
        return EXIT_MESSAGE;
    return EXIT_OK;
}
