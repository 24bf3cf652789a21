#pragma once
// The command line of the build tools: "--name VALUE" options, "--name"
// flags, and --help / -h. Anything else, or an option without its value,
// prints the usage on stderr.
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>

namespace tooloptions {

struct Option {
    const char* name;
    // Takes the option's value (null for a flag). Answering false rejects
    // it; the taker has already said why.
    std::function<bool(const char* value)> take;
    bool hasValue = true;
};

inline Option flag(const char* name, bool& target) {
    return {name, [&target](const char*) { target = true; return true; }, false};
}

// Returns -1 when the program is to go on, else its exit status: 0 after
// the usage on stdout for --help, 2 after a bad command line.
inline int parse(int argc, char** argv, std::initializer_list<Option> options, void (*usage)(FILE*)) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const Option* found = nullptr;
        for (const Option& option : options)
            if (std::strcmp(arg, option.name) == 0 && (!option.hasValue || i + 1 < argc)) found = &option;
        if (found) {
            if (!found->take(found->hasValue ? argv[++i] : nullptr)) return 2;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            usage(stdout);
            return 0;
        } else {
            usage(stderr);
            return 2;
        }
    }
    return -1;
}

}  // namespace tooloptions
