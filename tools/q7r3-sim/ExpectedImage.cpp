// Links the build's firmware image into the simulator (the path comes from CMake).
#include "ExpectedImage.h"

#ifndef VEL_FIRMWARE_IMAGE_FILE
#error "VEL_FIRMWARE_IMAGE_FILE must name the firmware image"
#endif

asm(".section .rodata\n"
    ".balign 16\n"
    ".global vel_q7r3sim_image_begin\n"
    ".global vel_q7r3sim_image_end\n"
    ".hidden vel_q7r3sim_image_begin\n"
    ".hidden vel_q7r3sim_image_end\n"
    "vel_q7r3sim_image_begin:\n"
    ".incbin \"" VEL_FIRMWARE_IMAGE_FILE "\"\n"
    "vel_q7r3sim_image_end:\n"
    ".previous\n");

extern "C" const unsigned char vel_q7r3sim_image_begin[];
extern "C" const unsigned char vel_q7r3sim_image_end[];

namespace Vel::Q7R3Sim
{

std::vector<std::uint8_t> expectedImage()
{
    return std::vector<std::uint8_t>(vel_q7r3sim_image_begin, vel_q7r3sim_image_end);
}

} // namespace Vel::Q7R3Sim
