#include "render/OutputTargets.h"

#include <bitset>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "render/RenderOptions.h"

namespace fs = std::filesystem;

namespace
{
    // The descriptors the tool was given when it started; any other belongs to the tool itself.
    std::bitset<1024> inherited;

    // The descriptor that `path` is, as a link in this process's /proc/PID/fd (or a thread's),
    // where /dev/fd, /dev/stdout, /proc/self/fd and /proc/thread-self/fd lead; or -1.
    int descriptorLink (const fs::path& path)
    {
        const auto number = path.filename().string();
        if (number.empty() || number.size() > 6 || number.find_first_not_of ("0123456789") != std::string::npos)
            return -1;
        std::error_code error;
        const auto folder = fs::weakly_canonical (path.parent_path(), error);
        const auto ours = fs::path ("/proc") / std::to_string (::getpid());
        const bool inFdFolder = folder == ours / "fd" || (folder.filename() == "fd" && folder.parent_path().parent_path() == ours / "task");
        return ! error && inFdFolder ? std::stoi (number) : -1;
    }

    // Follows the links of `named` one at a time, a dangling one too: the descriptor one of them
    // is, or the file at the end, which is the one to write.
    void resolve (const fs::path& named, OutputTarget& target)
    {
        std::error_code error;
        auto path = fs::absolute (named, error);
        for (int hops = 0; hops < 40; ++hops)
        {
            if ((target.descriptor = descriptorLink (path)) >= 0)
                return;
            if (! fs::is_symlink (fs::symlink_status (path, error)))
                break;
            const auto next = fs::read_symlink (path, error);
            if (error)
                break;
            path = next.is_absolute() ? next : path.parent_path() / next;
        }
        const auto resolved = fs::weakly_canonical (path, error);
        target.file = error ? path : resolved;
    }

    void identify (OutputTarget& target)
    {
        struct stat info {};
        target.exists = target.descriptor >= 0 ? ::fstat (target.descriptor, &info) == 0
                                               : ::stat (target.file.c_str(), &info) == 0;
        target.dev = info.st_dev;
        target.ino = info.st_ino;
    }

    // Fills a target from its option's value (none for "-", standard output); returns an error
    // message, or empty.
    juce::String makeTarget (OutputTarget& target, const char* what, const fs::path* named, bool mayBeSpecial)
    {
        target.what = what;
        target.mayBeSpecial = mayBeSpecial;
        if (named == nullptr)
        {
            target.name = "standard output";
            target.descriptor = STDOUT_FILENO;
            if (! inherited[STDOUT_FILENO])
                return "standard output is closed";
        }
        else
        {
            target.name = shown (*named);
            resolve (*named, target);
        }

        if (named != nullptr && named->empty())
            return target.refusal (std::strerror (ENOENT)); // as the shell's `> ""` says
        if (named != nullptr && target.descriptor < 0 && named->native().back() == '/')
        {
            // "name/" is a folder, as the shell's `>` takes it, never the file "name".
            struct stat info {};
            if (::stat (named->c_str(), &info) == 0)
                return target.refusal ("is a folder");
            return target.refusal (std::strerror (errno == ENOENT ? EISDIR : errno));
        }
        if (target.descriptor >= 0)
        {
            // Only a descriptor the tool was given, and open for writing.
            const int flags = target.descriptor < (int) inherited.size() && inherited[(size_t) target.descriptor]
                                  ? ::fcntl (target.descriptor, F_GETFL) : -1;
            if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY)
                return target.refusal (std::strerror (EBADF));
        }
        identify (target);
        return {};
    }

    struct Input
    {
        juce::String label;
        fs::path path;
        bool bundle; // a folder whose every file is an input
    };

    bool sameFile (const OutputTarget& target, const struct stat& info)
    {
        return target.exists && target.dev == info.st_dev && target.ino == info.st_ino;
    }

    // Whether writing the target would touch the input: the same file, or a file inside an input
    // bundle (compared folder by folder, whatever path reaches it).
    bool touches (const OutputTarget& target, const Input& input)
    {
        struct stat info {};
        if (input.path.empty() || ::stat (input.path.c_str(), &info) != 0)
            return false; // nothing there to lose
        if (sameFile (target, info))
            return true;
        if (! input.bundle || target.descriptor >= 0)
            return false;
        for (auto folder = target.file.parent_path(); ! folder.empty(); folder = folder.parent_path())
        {
            struct stat above {};
            if (::stat (folder.c_str(), &above) == 0 && above.st_dev == info.st_dev && above.st_ino == info.st_ino)
                return true;
            if (folder == folder.root_path())
                break;
        }
        return false;
    }

    bool sameTarget (const OutputTarget& a, const OutputTarget& b)
    {
        if (a.exists && b.exists)
            return a.dev == b.dev && a.ino == b.ino;
        return a.descriptor < 0 && b.descriptor < 0 && a.file == b.file;
    }
}

void noteInheritedDescriptors()
{
    for (int fd = 0; fd < (int) inherited.size(); ++fd)
        inherited[(size_t) fd] = ::fcntl (fd, F_GETFD) != -1;

    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    {
        if (inherited[(size_t) fd])
            continue;
        const int held = ::open ("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (held >= 0 && held != fd)
        {
            ::dup2 (held, fd);
            ::close (held);
        }
    }
}

juce::String OutputTargets::decide (const RenderOptions& options, const fs::path& plugin)
{
    const auto wavOption = juce::String (options.outputToStdout ? "-o -" : "-o");
    if (const auto error = makeTarget (wav, "output file", options.outputToStdout ? nullptr : &options.outputFile, true); error.isNotEmpty())
        return error;
    if (options.saveStateFile)
        if (const auto error = makeTarget (state.emplace(), "state file", &*options.saveStateFile, false); error.isNotEmpty())
            return error;

    std::vector<Input> inputs;
    if (options.midiFile)
        inputs.push_back ({ "--midi input", *options.midiFile, false });
    if (options.stateFile)
        inputs.push_back ({ "--state input", *options.stateFile, false });
    inputs.push_back ({ options.plugin.empty() ? "plug-in being loaded" : "--plugin input", plugin, true });

    for (const auto& [option, target] : { std::pair { wavOption, &wav }, std::pair { juce::String ("--save-state"), state ? &*state : nullptr } })
        for (const auto& input : inputs)
            if (target != nullptr && touches (*target, input))
                return option + " names the " + input.label + ": " + target->name;

    if (state && sameTarget (wav, *state))
        return wavOption + " and --save-state name the same file: " + state->name;
    return {};
}

std::FILE* OutputTargets::summaryStream() const
{
    struct stat info {};
    if (::fstat (STDOUT_FILENO, &info) != 0)
        return stdout;
    return sameFile (wav, info) || (state && sameFile (*state, info)) ? stderr : stdout;
}
