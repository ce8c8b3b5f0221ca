// Renders the wizard with the built skin into one PNG file per page, for looking at the
// skin by eye. Not a test: it checks nothing.
//
//   pq7r3_skin_probe <output folder>
#include "../SkinWizard.h"

#include "gp/Region.h"
#include "ui-framework/Picture.h"
#include "vwl/BackgroundDrawingCanvas.h"
#include "vwl/Button.h"
#include "vwl/Lib.h"
#include "vwl/MultilineLabel.h"
#include "vwl/StyleSheetErrorsLogSource.h"
#include "vwl/StyleSheetManager.h"

#include <png.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Vel;
using SkinTest::ePage;
using SkinTest::SkinWizard;

namespace
{

// Writes the picture as an 8-bit RGB PNG and answers true only when the file opened, libpng raised
// no error and closing succeeded.
bool writePNG(const std::string& strPath, const UIA::Picture& picture)
{
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        return false;
    png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pInfo = png_create_info_struct(pPng);
    // libpng reports a fatal error by jumping back here, so a failure in a later png_ call ends in
    // this branch, which frees both structures and closes the file.
    if (setjmp(png_jmpbuf(pPng)))
    {
        png_destroy_write_struct(&pPng, &pInfo);
        std::fclose(pFile);
        return false;
    }
    png_init_io(pPng, pFile);
    const int iWidth = picture.getWidth();
    const int iHeight = picture.getHeight();
    png_set_IHDR(pPng, pInfo, iWidth, iHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(pPng, pInfo);
    std::vector<png_byte> collRow(std::size_t(iWidth) * 3);
    for (int y = 0; y < iHeight; ++y)
    {
        for (int x = 0; x < iWidth; ++x)
        {
            // The window shows the back buffer as RGB24: alpha is not looked at.
            const std::uint32_t uPixel = picture.getPixel(x, y);
            // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the cast drops the
            // bits above, so 0xFFFF00FF becomes FF 00 FF.
            collRow[std::size_t(x) * 3] = png_byte(uPixel >> 16);
            collRow[std::size_t(x) * 3 + 1] = png_byte(uPixel >> 8);
            collRow[std::size_t(x) * 3 + 2] = png_byte(uPixel);
        }
        png_write_row(pPng, collRow.data());
    }
    png_write_end(pPng, nullptr);
    png_destroy_write_struct(&pPng, &pInfo);
    // Buffered data may reach the disk only on closing, so a full disk can show up here.
    return std::fclose(pFile) == 0;
}

struct tShot
{
    const char* pszName;
    ePage ePageShown;
    /// Extra polls while updating: the wheel moves on every second one.
    int iWheelCalls;
    /// 0 nothing, 1 the pointer over ACTION, 2 over QUIT, 3 the about overlay shown.
    int iExtra;
};

// The names become file names, so two equal ones would overwrite each other.
const tShot s_shots[] = {
    {"page0-no-device", ePage::NoDevice, 0, 0},
    {"page1-no-update", ePage::NoUpdate, 0, 0},
    {"page2-update-available", ePage::UpdateAvailable, 0, 0},
    {"page3-updating", ePage::Updating, 8, 0},
    {"page3-waiting-for-reboot", ePage::WaitingForReboot, 0, 0},
    {"page4-no-update-mode", ePage::NoUpdateMode, 0, 0},
    {"page5-success", ePage::Successful, 0, 0},
    {"page6-failure-transfer", ePage::FailedTransfer, 0, 0},
    {"page6-failure-reboot", ePage::FailedAfterReboot, 0, 0},
    {"page2-over-action", ePage::UpdateAvailable, 0, 1},
    {"page2-over-quit", ePage::UpdateAvailable, 0, 2},
    {"about", ePage::UpdateAvailable, 0, 3},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: pq7r3_skin_probe <output folder>\n";
        return 2;
    }
    const std::string strOut = argv[1];
    // The style sheet is loaded by a bare file name, hence the change of folder. It comes before
    // the pictures are written, so a relative output folder is resolved from the resources folder.
    if (chdir(PQ7R3_SKIN_RESOURCES_DIR) != 0)
    {
        std::cerr << "no folder " << PQ7R3_SKIN_RESOURCES_DIR << "\n";
        return 1;
    }
    // Registered before the sheet is loaded, so that messages raised while loading are printed
    // too.
    auto registration = VWL::StyleSheetErrorsLogSource::addSink(
        [](std::string strText) { std::cerr << "skin: " << strText << "\n"; });
    VWL::Lib::setSearchSkinDirectory(true);
    if (!VWL::Lib::init())
        return 1;
    VWL::StyleSheetManager::get()->loadDefault("FirmwareUpdaterStyles.txt");
    // A picture that cannot be written sets the exit code to 1, but the remaining pages are still
    // rendered.
    int iResult = 0;
    for (const tShot& shot : s_shots)
    {
        // A fresh wizard per picture keeps hover state or the about overlay from leaking into the
        // next one. It is destroyed at the end of the round, before the library is shut down.
        SkinWizard wizard;
        wizard.reach(shot.ePageShown, shot.iWheelCalls);
        if (shot.iExtra == 1 || shot.iExtra == 2)
            wizard.pane().setOver(wizard
                                      .find(shot.iExtra == 1 ? "FirmwareUpdaterButtonAction"
                                                             : "FirmwareUpdaterButtonQuit")
                                      .shared_from_this());
        if (shot.iExtra == 3)
            wizard.wizard().showAbout();
        // Lays out after the hover and overlay changes, so the painting below sees them.
        wizard.update();
        VWL::BackgroundDrawingCanvas canvas;
        canvas.onSize(SkinTest::kContentSize);
        // Opaque magenta: an area that the pane leaves unpainted stands out in the picture.
        canvas.clear(0xFFFF00FF);
        wizard.pane().paint(canvas, GP::Region(), VWL::Pane::ePaintAll);
        const std::string strPath = strOut + "/" + shot.pszName + ".png";
        if (!writePNG(strPath, canvas.getPicture()))
        {
            std::cerr << "cannot write " << strPath << "\n";
            iResult = 1;
        }
        // The cast is unchecked, so the widget under this id must be a MultilineLabel. Its painted
        // lines are read after paint.
        const auto& message =
            static_cast<const VWL::MultilineLabel&>(wizard.find("FirmwareUpdaterInfoPanelLabel"));
        std::cout << strPath << ": message of " << message.getPaintedLines().size() << " lines, "
                  << message.getSize().y << " px high in a panel of "
                  << wizard.find("FirmwareUpdaterInfoPanel").getSize().y << " px\n";
    }
    VWL::Lib::deInit();
    return iResult;
}
