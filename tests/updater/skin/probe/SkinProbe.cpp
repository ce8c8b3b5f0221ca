// Renders the wizard with the built skin into one PNG file per page, for looking at the
// skin by eye. Not a test: it checks nothing.
//
//   pq7r3_skin_probe <output folder>
#include "../SkinContractTree.h"

#include "gp/Region.h"
#include "ui-framework/Picture.h"
#include "vwl/BackgroundDrawingCanvas.h"
#include "vwl/Lib.h"
#include "vwl/Pane.h"
#include "vwl/StyleSheetErrorsLogSource.h"
#include "vwl/StyleSheetManager.h"

#include <png.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Vel;
using SkinTest::SkinContractTree;

namespace
{

bool writePNG(const std::string& strPath, const UIA::Picture& picture)
{
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        return false;
    png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pInfo = png_create_info_struct(pPng);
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
            collRow[std::size_t(x) * 3] = png_byte(uPixel >> 16);
            collRow[std::size_t(x) * 3 + 1] = png_byte(uPixel >> 8);
            collRow[std::size_t(x) * 3 + 2] = png_byte(uPixel);
        }
        png_write_row(pPng, collRow.data());
    }
    png_write_end(pPng, nullptr);
    png_destroy_write_struct(&pPng, &pInfo);
    return std::fclose(pFile) == 0;
}

struct tPage
{
    const char* pszName;
    const char* pszBackground;
    const char* pszIcon;
    const char* pszMessage;
    const char* pszAction;
    const char* pszQuit;
    const char* pszState;
    bool bFocusOnAction;
};

const tPage s_pages[] = {
    {"page0-no-device", "info", "error", "Please connect your Pelmar Q7 R3 and click RESCAN.",
     "RESCAN", "QUIT", nullptr, true},
    {"page1-no-update", "ok", "ok", "Currently there is no newer firmware for your Pelmar Q7 R3.",
     nullptr, "QUIT", "success", false},
    {"page2-update-available", "info", "error",
     "A firmware update is available for your Pelmar Q7 R3. To update the firmware now, close "
     "all internet browser software and click UPDATE. To update the firmware later, click QUIT.",
     "UPDATE", "QUIT", "fail", true},
    {"page3-updating", "info", "error",
     "Please stand by while your Pelmar Q7 R3 is being updated and do not disconnect it from "
     "USB.",
     nullptr, nullptr, "neutral", true},
    {"page4-no-update-mode", "error", "error",
     "Your Pelmar Q7 R3 failed to boot into firmware update mode and could not be properly "
     "updated. To boot your Pelmar Q7 R3 into firmware update mode, please power-cycle it and "
     "click RETRY.",
     "RETRY", "QUIT", "neutral", true},
    {"page5-success", "ok", "ok", "The firmware of your Pelmar Q7 R3 was successfully updated.",
     nullptr, "FINISH", "success", false},
    {"page6-failure", "error", "error",
     "An error occurred while updating your Pelmar Q7 R3 (error -2). Please disconnect the "
     "Pelmar Q7 R3, unpower it and quit the PQ7R3 Updater. Then reconnect the Pelmar Q7 R3, "
     "restart PQ7R3 Updater and try performing the update again. Alternatively contact the Vel "
     "Technical Support.",
     nullptr, "QUIT", nullptr, false},
};

void showPage(SkinContractTree& tree, const tPage& page, int iPage)
{
    SkinContractTree::setAttribute(*tree.spInfoPanel, SkinTest::kAttrBackground,
                                   page.pszBackground);
    SkinContractTree::setAttribute(*tree.spInfoIcon, SkinTest::kAttrIcon, page.pszIcon);
    tree.spMessage->setText(page.pszMessage);
    tree.spAction->setActive(page.pszAction != nullptr);
    if (page.pszAction)
        tree.spAction->setText(page.pszAction);
    tree.spQuit->setActive(page.pszQuit != nullptr);
    if (page.pszQuit)
        tree.spQuit->setText(page.pszQuit);
    if (page.pszState)
        SkinContractTree::setAttribute(*tree.spInstalledValue, SkinTest::kAttrState, page.pszState);
    SkinContractTree::setAttribute(*tree.spAction, SkinTest::kAttrHasFocus,
                                   page.bFocusOnAction ? "true" : "false");
    SkinContractTree::setAttribute(*tree.spQuit, SkinTest::kAttrHasFocus,
                                   page.bFocusOnAction ? "false" : "true");
    tree.spInfoIcon->setActive(iPage != 3);
    tree.spWheel->setActive(iPage == 3);
    if (iPage == 3)
        SkinContractTree::setAttribute(*tree.spWheel, SkinTest::kAttrStep, "S4");
    tree.spDeviceImageOverlay->setActive(iPage == 0);
    tree.spNewestValue->setText("0.2.7");
    tree.spInstalledValue->setText(iPage == 0 ? "-" : iPage == 5 ? "0.2.7" : "0.2.6");
    tree.spSerialValue->setText(iPage == 0 ? "-" : "PQ7R3-000417");
}

/// Lays the tree out, then centres the message as the wizard does after its children.
void layOut(VWL::Pane& pane, SkinContractTree& tree)
{
    for (int i = 0; i < 3; ++i)
    {
        GP::Region region;
        pane.update(region);
        const int iHeight = tree.spMessage->getSize().y;
        if (iHeight != 0)
            tree.spMessage->setPos({0, ((tree.spInfoPanel->getSize().y - iHeight) >> 1) -
                                           tree.spMessage->getMargin().top});
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: pq7r3_skin_probe <output folder>\n";
        return 2;
    }
    const std::string strOut = argv[1];
    if (chdir(PQ7R3_SKIN_RESOURCES_DIR) != 0)
    {
        std::cerr << "no folder " << PQ7R3_SKIN_RESOURCES_DIR << "\n";
        return 1;
    }
    auto registration = VWL::StyleSheetErrorsLogSource::addSink(
        [](std::string strText) { std::cerr << "skin: " << strText << "\n"; });
    VWL::Lib::setSearchSkinDirectory(true);
    if (!VWL::Lib::init())
        return 1;
    VWL::StyleSheetManager::get()->loadDefault("FirmwareUpdaterStyles.txt");
    int iResult = 0;
    {
        SkinContractTree tree;
        VWL::Pane pane;
        pane.setSize({627, 335});
        pane.setRoot(tree.spRoot, "FirmwareUpdaterMainWidget");
        VWL::BackgroundDrawingCanvas canvas;
        canvas.onSize({627, 335});
        const auto render = [&](const std::string& strName)
        {
            layOut(pane, tree);
            canvas.clear(0xFFFF00FF);
            pane.paint(canvas, GP::Region(), VWL::Pane::ePaintAll);
            const std::string strPath = strOut + "/" + strName + ".png";
            if (!writePNG(strPath, canvas.getPicture()))
            {
                std::cerr << "cannot write " << strPath << "\n";
                iResult = 1;
            }
            std::cout << strPath << "\n";
        };
        int iPage = 0;
        for (const tPage& page : s_pages)
        {
            showPage(tree, page, iPage++);
            render(page.pszName);
        }
        showPage(tree, s_pages[2], 2);
        pane.setOver(tree.spQuit);
        render("buttons-over");
        pane.setOver(tree.spAction);
        render("buttons-over-focused");
        pane.resetOverAndDown();
        tree.spOverlay->setPos({0, 0});
        tree.spOverlay->setSize({627, 335});
        tree.spOverlay->setMargin({88, 30, 89, 31});
        tree.spOverlay->arrangeChilds(VWL::eWidgetAlignmentRight, 0);
        tree.spOverlay->setActive(true);
        render("about");
    }
    VWL::Lib::deInit();
    return iResult;
}
