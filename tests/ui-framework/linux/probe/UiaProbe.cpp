// A program for the GTK half's tests that need a process of their own.
//   uia_probe instance  prints "running" or "conflict"; a running copy then holds its
//                       instance until its standard input ends.
//   uia_probe open URL  prints what openURL answers, 1 or 0.
//   uia_probe entry     runs the process entry of the GTK half, which has no module to start.
#include "ui-framework/ApplicationInstanceSingleton.h"
#include "ui-framework/External.h"
#include "ui-framework/linux/AppDelegate.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "instance") == 0)
    {
        const bool bConflict =
            Vel::UIA::ApplicationInstanceSingleton::hasConflictingInstance("uia_probe");
        std::puts(bConflict ? "conflict" : "running");
        std::fflush(stdout);
        if (!bConflict)
        {
            char buffer[64];
            while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0)
            {
            }
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "open") == 0)
    {
        std::puts(Vel::UIA::External::openURL(argv[2]) ? "1" : "0");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "entry") == 0)
        return Vel::UIA::GTK::AppDelegate::main(argc, argv);
    std::fputs("usage: uia_probe instance | open URL | entry\n", stderr);
    return 2;
}
