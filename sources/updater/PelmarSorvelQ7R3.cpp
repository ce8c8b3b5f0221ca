// Links the firmware image file named by the build into Vel::FW::PelmarSorvelQ7R3.
#include "PelmarSorvelQ7R3.h"

#if !defined(VEL_FIRMWARE_IMAGE_FILE) || !defined(VEL_FIRMWARE_IMAGE_SIZE)
#error "the build must name the firmware image file and its size"
#endif

static_assert(VEL_FIRMWARE_IMAGE_SIZE == Vel::FW::kPelmarSorvelQ7R3Size,
              "the build's firmware size differs from the declared one");

#define VEL_STRINGIFY_DETAIL(x) #x
#define VEL_STRINGIFY(x) VEL_STRINGIFY_DETAIL(x)
#define VEL_FIRMWARE_IMAGE_SIZE_TEXT VEL_STRINGIFY(VEL_FIRMWARE_IMAGE_SIZE)

// The bytes go in under the C++ name of the declared array (Itanium mangling of
// Vel::FW::PelmarSorvelQ7R3), so a mismatch of names shows as an undefined symbol at link
// time. The assembler stops the build when the file has another size than declared.
asm(".pushsection .rodata._ZN3Vel2FW16PelmarSorvelQ7R3E,\"a\",@progbits\n"
    ".globl _ZN3Vel2FW16PelmarSorvelQ7R3E\n"
    ".type _ZN3Vel2FW16PelmarSorvelQ7R3E, @object\n"
    ".balign 16\n"
    "_ZN3Vel2FW16PelmarSorvelQ7R3E:\n"
    ".incbin \"" VEL_FIRMWARE_IMAGE_FILE "\"\n"
    ".Lvel_fw_image_end:\n"
    ".if .Lvel_fw_image_end - _ZN3Vel2FW16PelmarSorvelQ7R3E - " VEL_FIRMWARE_IMAGE_SIZE_TEXT "\n"
    ".error \"the firmware image file has the wrong size\"\n"
    ".endif\n"
    ".size _ZN3Vel2FW16PelmarSorvelQ7R3E, " VEL_FIRMWARE_IMAGE_SIZE_TEXT "\n"
    ".popsection\n");
