// `shell`: runs the application shell headless from "Splash" to the kit's "game" against a local
// backend, or edits a data folder's persistent store (`shell prefs`).
#include "app/PrefsCommand.hpp"
#include "app/ShellOptions.hpp"
#include "app/ShellRun.hpp"

#include <iostream>
#include <sys/stat.h>

int main(int argc, char** argv) {
    // What the program makes (the store, the device id, the backend's files) is the user's
    // alone, even in a data folder that others may enter.
    ::umask(077);
    app::ShellOptions options;
    if (const auto code = options.Parse(argc, argv)) {
        return *code;
    }
    if (options.command == app::ShellOptions::Command::Prefs) {
        return app::PrefsCommand(std::cout, std::cerr).Run(options.prefs, options.dataDir);
    }
    return app::ShellRun(std::move(options.run), options.dataDir).Execute();
}
