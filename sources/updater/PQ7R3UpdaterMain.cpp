// The updater program: its one module object and the process entry.
#include "PQ7R3UpdaterAppModule.h"

#include "ui-framework/linux/AppDelegate.h"

#include <cstdio>

namespace Vel
{
/// Constructed before `main`; the first module, so the current one.
PQ7R3UpdaterAppModule theModule;
} // namespace Vel

int main(int argc, char** argv)
{
#if VEL_FIRMWARE_IMAGE_IS_TEST
    // Nobody should take this build for one that can update a real controller.
    std::fputs("PQ7R3 Updater: this build carries a generated TEST firmware image, for the "
               "simulated controller only; never flash it onto a real controller\n",
               stderr);
#endif
    return Vel::UIA::GTK::AppDelegate::main(argc, argv);
}
