// The sample program's module and entry: the framework's whole start and stop around one
// painting window. "--ask" makes the close query ask.
#include "SampleApplication.h"

#include "gp/Lib.h"
#include "ui-framework/AppModule.h"
#include "ui-framework/CLI.h"
#include "ui-framework/Lib.h"
#include "ui-framework/linux/AppDelegate.h"

#include <cstdio>
#include <cstring>

namespace Vel::Sample
{

class SampleModule : public UIA::AppModule
{
public:
    bool init() override
    {
        GP::Lib::init(GP::FileTypeMacMagic("SMPL"), "UIA Sample");
        UIA::Lib::init();
        bool bAsk = false;
        for (int i = 1; i < UIA::CLI::s_argc; ++i)
            bAsk = bAsk || std::strcmp(UIA::CLI::s_argv[i], "--ask") == 0;
        return attachApplication(new SampleApplication(bAsk));
    }
    void deInit(bool) override
    {
        destroyApplication();
        UIA::Lib::deInit();
        GP::Lib::deInit();
        std::puts("module deInit");
        std::fflush(stdout);
    }
};

SampleModule theModule;

} // namespace Vel::Sample

int main(int argc, char** argv)
{
    return Vel::UIA::GTK::AppDelegate::main(argc, argv);
}
