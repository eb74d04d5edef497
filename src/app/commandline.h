#pragma once

#include <QString>
#include <QStringList>

// How the program was asked to run.
struct CommandLine
{
    enum class Mat
    {
        Adapter,
        SimulatedManual,
        SimulatedScript
    };
    Mat mat = Mat::Adapter;
    QString scriptFile; // for SimulatedScript
    bool help = false;
    bool check = false; // --check: look at what the program needs, print it, end
    // --check-timing FILE: the timing check without a window, its rows into FILE.
    bool checkTiming = false;
    QString timingFile;
};

// Reads the arguments after the program name:
//   (none)              the mat on a real FTDI adapter
//   --simulate          a simulated mat worked by hand in its own window
//   --simulate=FILE     a simulated mat replaying the script FILE
//   -h, --help          the usage text
//   --check             checks what the program needs on this computer
//   --check-timing FILE the timing check without a window, its result into FILE
// Returns false with a German error text for anything else.
bool parseCommandLine(const QStringList& arguments, CommandLine& result, QString* errorMessage);

// The usage text (German).
QString commandLineUsage();

class SimulatedMatBackend;
class UserReport;

// Loads the script of --simulate=FILE into `mat`. A script that cannot be
// read or has a fault is said on the terminal and through `report` when
// given (a message box at start, naming the line), and false tells the
// program to end.
bool LoadSimulationScript(SimulatedMatBackend& mat, const QString& path, UserReport* report);
