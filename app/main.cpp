// vanride: the game's executable. Parses the command line and runs the chosen job.
#include <cstdio>
#include <string>
#include <vector>

#include "app/explorer.hpp"
#include "app/headless.hpp"
#include "app/options.hpp"
#include "app/script.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // A script's header options come first, so that the command line's own win.
    app::ParseResult parsed = app::parseWithScript(args);
    if (!parsed.options) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    const app::Options& options = *parsed.options;
    switch (options.command) {
        case app::Command::Help:
            std::fputs(app::usage().c_str(), stdout);
            return 0;
        case app::Command::Settings:
            return app::printSettings(options);
        case app::Command::Run:
            if (options.explore) return app::explore(options);
            return app::runGame(options);
    }
    return 0;
}
