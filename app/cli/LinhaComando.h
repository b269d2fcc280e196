#pragma once
// The command line of the program: "Quarvo_GNRE COMANDO ..." runs a
// workflow without any window; plain "Quarvo_GNRE" opens the window.
namespace quarvo::cli {

// True when the arguments select the command line (a sub-command, --help or a version request).
bool EhLinhaComando(int argc, char** argv);
// Creates the application object, runs the sub-command and returns the exit code.
int ExecutarLinhaComando(int argc, char** argv);

}  // namespace quarvo::cli
