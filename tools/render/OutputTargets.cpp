#include "render/OutputTargets.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileReplacement.h"
#include "render/RenderOptions.h"
#include "render/RenderOutput.h"

namespace
{
    // Whether writing `output` would touch `input`: the same file (by identity when both exist,
    // else by resolved path), or a file inside an input folder such as a plug-in bundle.
    bool overlaps (const juce::File& output, const juce::File& input)
    {
        const auto out = RenderOutput::resolve (output);
        const auto in = RenderOutput::resolve (input);
        struct stat a {}, b {};
        if (::stat (out.getFullPathName().toRawUTF8(), &a) == 0 && ::stat (in.getFullPathName().toRawUTF8(), &b) == 0
            && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return true;
        return out == in || out.isAChildOf (in);
    }
}

juce::String checkOutputTargets (const RenderOptions& options)
{
    struct Named { const char* option; RenderOptions::Path path; };
    std::vector<Named> inputs, outputs;
    if (! options.outputToStdout)
        outputs.push_back ({ "-o", options.outputFile });
    if (options.midiFile)
        inputs.push_back ({ "--midi", *options.midiFile });
    if (options.stateFile)
        inputs.push_back ({ "--state", *options.stateFile });
    if (! options.plugin.empty())
        if (struct stat info {}; ::stat (options.plugin.c_str(), &info) == 0)
            inputs.push_back ({ "--plugin", options.plugin });
    if (options.saveStateFile)
        outputs.push_back ({ "--save-state", *options.saveStateFile });

    for (const auto& out : outputs)
        for (const auto& in : inputs)
            if (overlaps (asJuceFile (out.path), asJuceFile (in.path)))
                return juce::String (out.option) + " names the " + in.option + " input: " + shown (out.path);

    if (! options.outputToStdout && options.saveStateFile
        && overlaps (asJuceFile (*options.saveStateFile), asJuceFile (options.outputFile)))
        return "-o and --save-state name the same file: " + shown (*options.saveStateFile);

    // Checked again when it is written; here so that a render is not spent for nothing.
    if (options.saveStateFile)
    {
        const auto target = RenderOutput::resolve (asJuceFile (*options.saveStateFile));
        const auto folder = target.getParentDirectory();
        const auto failure = "cannot write state file: " + shown (*options.saveStateFile);
        if (! folder.isDirectory())
            return failure + " (no such folder)";
        if (::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
            return failure + " (" + juce::String (std::strerror (errno)) + ")";
        if (const auto why = platform::whyNotReplaceable (target); why.isNotEmpty())
            return failure + " (" + why + ")";
    }
    return {};
}
